#!/usr/bin/python3
"""References of the size filters: size_reference.py IN OUT WIDTH HEIGHT KIND ARGUMENTS...

IN and OUT hold float32 RGBA rows from the top, premultiplied. Prints the output width and height.
  resize SX SY NW NH      the separable resampler: a pass along x into NW columns when SX is not 1,
                          then along y into NH rows when SY is not 1; a scale above 1 interpolates
                          linearly, below 1 averages by cover; each pass stores half floats
  nearest NW NH           the texel under each output pixel's centre, clamped
  deinterlace TYPE        0 or 1: rows whose parity differs from TYPE become the mean of their
                          neighbours; 2: every row blended 2:1:1 with its neighbours; rows clamped
"""
import math
import sys

import numpy as np

f32 = np.float32


def enlarge(line, size, ratio):
    limit = len(line) - 1
    out = []
    for p in range(size):
        s = f32(f32(f32(p) + f32(0.5)) * ratio) - f32(0.5)
        i0 = math.trunc(float(s))
        t = float(f32(s - f32(i0)))
        a, b = line[min(max(i0, 0), limit)], line[min(max(i0 + 1, 0), limit)]
        out.append(a + (b - a) * t)
    return out


def reduce(line, size, ratio):
    limit = len(line) - 1
    out = []
    for x in range(size):
        start = f32(f32(x) * ratio)
        end = f32(start + ratio)
        i = math.trunc(float(start))
        total = line[min(i, limit)] * float(f32(1.0) - f32(start - f32(i)))
        k = i + 1
        while f32(k) < end:
            total = total + line[min(k, limit)] * float(min(f32(end - f32(k)), f32(1.0)))
            k += 1
        out.append(total / float(ratio))
    return out


def axis(a, size, scale, horizontal):
    ratio = f32(f32(1.0) / scale)
    kernel = enlarge if scale > 1 else reduce
    if horizontal:
        rows = [kernel(list(row), size, ratio) for row in a]
        out = np.array(rows)
    else:
        columns = [kernel(list(a[:, x]), size, ratio) for x in range(a.shape[1])]
        out = np.stack(columns, axis=1)
    return out.astype(np.float16).astype(np.float64)


def resize(a, sx, sy, nw, nh):
    if sx != 1:
        a = axis(a, nw, sx, True)
    if sy != 1:
        a = axis(a, nh, sy, False)
    return a


def nearest(a, nw, nh):
    height, width = a.shape[:2]
    xs = np.minimum(np.floor((np.arange(nw) + 0.5) * width / nw).astype(int), width - 1)
    ys = np.minimum(np.floor((np.arange(nh) + 0.5) * height / nh).astype(int), height - 1)
    return a[ys][:, xs]


def deinterlace(a, kind):
    height = a.shape[0]
    above = a[np.clip(np.arange(height) - 1, 0, height - 1)]
    below = a[np.clip(np.arange(height) + 1, 0, height - 1)]
    if kind == 2:
        return (2 * a + above + below) / 4
    rebuilt = (np.arange(height) & 1) != kind
    return np.where(rebuilt[:, None, None], (above + below) / 2, a)


def main():
    src, dst, width, height, kind = sys.argv[1:6]
    arguments = sys.argv[6:]
    a = np.fromfile(src, dtype=np.float32).reshape(int(height), int(width), 4).astype(np.float64)
    if kind == 'resize':
        out = resize(a, f32(arguments[0]), f32(arguments[1]), int(arguments[2]), int(arguments[3]))
    elif kind == 'nearest':
        out = nearest(a, int(arguments[0]), int(arguments[1]))
    elif kind == 'deinterlace':
        out = deinterlace(a, int(arguments[0]))
    else:
        raise SystemExit('unknown kind ' + kind)
    out.astype(np.float32).tofile(dst)
    print(out.shape[1], out.shape[0])


main()
