#!/usr/bin/python3
"""References of the processing filters: filter_reference.py IN OUT WIDTH HEIGHT KIND ARGUMENTS...

IN and OUT hold float32 RGBA rows from the top, premultiplied. Prints the output width and height.
  mosaic SIZE TILE        the cell means on the centred grid; TILE 1 adds the rims
  sharpen RANGE STRENGTH  the unsharp mask against blur_reference.py's blur with repeated edges
  noise STRENGTH RANGE THRESHOLD
                          the noise reduction over the (2 RANGE + 1)^2 square, 0 outside
  lens SIZE FIXED BASE KERNEL KW KH
                          the lens blur whose weights are the alpha of the KW x KH image KERNEL, read
                          from its top-left corner; BASE above 0 runs it in the exponential domain
"""
import sys

import numpy as np

from blur_reference import blur


def mosaic(a, size, tile):
    height, width = a.shape[:2]
    ox = (width % (2 * size)) // 2
    oy = (height % (2 * size)) // 2
    # Cell j covers j size + o - size .. j size + o - 1; outside the picture the edge repeats.
    columns = [np.clip(np.arange(size) + j * size + ox - size, 0, width - 1) for j in range(width // size + 2)]
    rows = [np.clip(np.arange(size) + j * size + oy - size, 0, height - 1) for j in range(height // size + 2)]
    small = np.array([[a[r][:, c].mean(axis=(0, 1)) for c in columns] for r in rows])
    # Pixel x lies in cell (x + size - o) // size: its centre moved by size - o, truncated.
    cx = (np.arange(width) + size - ox) // size
    cy = (np.arange(height) + size - oy) // size
    out = small[cy][:, cx].copy()
    if tile:
        last = ((np.arange(height) + 1 + size - oy) // size != cy)[:, None] | \
               ((np.arange(width) + 1 + size - ox) // size != cx)[None, :]
        first = ((np.arange(height) - 1 + size - oy) // size != cy)[:, None] | \
                ((np.arange(width) - 1 + size - ox) // size != cx)[None, :]
        out[..., :3] *= np.where(last, 0.75, np.where(first, 1.25, 1.0))[..., None]
    return out


def sharpen(a, radius, strength):
    b = blur(a, radius, 0.0, 2)
    level = float(np.float32(strength / 100.0))
    out = a.copy()
    out[..., :3] = np.minimum(np.maximum(a[..., :3] + (a[..., :3] - b[..., :3]) * level, 0.0), a[..., 3:])
    return out


def noise(a, strength, radius, threshold):
    height, width = a.shape[:2]
    side = np.float32(2 * radius + 1)
    level = float(np.float32(np.float32(strength * 0.01) / (side * side)))
    limit = float(np.float32(threshold) / np.float32(512))
    padded = np.pad(a, ((radius, radius), (radius, radius), (0, 0)))
    total = np.zeros(a.shape[:2] + (3,))
    for y in range(2 * radius + 1):
        for x in range(2 * radius + 1):
            n = padded[y:y + height, x:x + width]
            d = n[..., :3] - a[..., :3]
            m = np.abs(d)
            v = np.maximum(m - np.maximum(2.0 * (m - limit), 0.0), 0.0)
            v = np.minimum(v, np.minimum(a[..., 3:], n[..., 3:]))
            total += np.sign(d) * v
    out = a.copy()
    out[..., :3] += total * level
    keep = a[..., 3] < 0.001
    out[keep] = a[keep]
    return out


def interpolation(coordinates, size, clamp):
    """Rows that sample a line of size texels bilinearly at the normalised coordinates (texel
    centres at (k + 0.5) / size), the edge clamped or 0 outside."""
    x = coordinates * size - 0.5
    x0 = np.floor(x).astype(int)
    f = x - x0
    rows = np.zeros((len(coordinates), size))
    for index, weight in ((x0, 1.0 - f), (x0 + 1, f)):
        inside = (index >= 0) & (index < size)
        if clamp:
            inside[:] = True
        np.add.at(rows, (np.arange(len(coordinates))[inside], np.clip(index, 0, size - 1)[inside]), weight[inside])
    return rows


def lens_blur(a, size, fixed, kernel):
    height, width = a.shape[:2]
    if size == 0:
        return a
    e = 2 * size + 1
    out_w, out_h = (width, height) if fixed else (width + 2 * size, height + 2 * size)
    g = 0 if fixed else size
    reduced = e > 80
    t = e // 80 + 1
    n = (t + e) // t if reduced else e
    weights = np.zeros((n, n))
    corner = kernel[:n, :n, 3]
    weights[:corner.shape[0], :corner.shape[1]] = corner
    out = np.zeros((out_h, out_w, 4))
    if not reduced:
        xs = np.arange(out_w) - g - size
        ys = np.arange(out_h) - g + size
        pad = 2 * size + 1
        padded = np.pad(a, ((pad, pad), (pad, pad), (0, 0)))
        for j in range(n):
            for i in range(n):
                if weights[j, i] == 0:
                    continue
                if fixed:
                    tap = a[np.clip(ys - j, 0, height - 1)][:, np.clip(xs + i, 0, width - 1)]
                else:
                    tap = padded[ys - j + pad][:, xs + i + pad]
                out += weights[j, i] * tap
        return out / weights.sum()
    rows = [np.clip(np.arange(t) + y * t, 0, height - 1) for y in range(-(-height // t))]
    columns = [np.clip(np.arange(t) + x * t, 0, width - 1) for x in range(-(-width // t))]
    small = np.array([[a[r][:, c].mean(axis=(0, 1)) for c in columns] for r in rows])
    f = np.float32
    w, h = f(width), f(height)
    offset_x = (w - f(out_w)) / f(2) / w - f(n - 1) * f(t) / w / f(2)
    offset_y = f(n + 1) * f(t) / h / f(2) + (h - f(out_h)) / f(2) / h
    u0 = (np.arange(out_w) + 0.5) / float(w) + float(offset_x)
    v0 = (np.arange(out_h) + 0.5) / float(h) + float(offset_y)
    # Bilinear sampling is separable: row j is (rows at v) x small x (the weighted columns at u).
    for j in range(n):
        rows_j = interpolation(v0 - (j + 1) * float(f(t) / h), small.shape[0], fixed)
        columns_j = sum(weights[j, i] * interpolation(u0 + i * float(f(t) / w), small.shape[1], fixed)
                        for i in range(n) if weights[j, i] != 0)
        if np.isscalar(columns_j):
            continue
        out += np.einsum('yh,hwc,xw->yxc', rows_j, small, columns_j)
    return out / weights.sum()


def lens(a, size, fixed, base, kernel):
    if base <= 0:
        return lens_blur(a, size, fixed, kernel)
    base = float(np.float32(base))
    e = a.copy()
    e[..., :3] = np.exp(1.0 + base * np.clip(a[..., :3], 0.0, 1.0))
    b = lens_blur(e, size, fixed, kernel)
    out = b.copy()
    with np.errstate(divide='ignore'):
        out[..., :3] = np.maximum((np.log(b[..., :3]) - 1.0) * float(np.float32(1) / np.float32(base)), 0.0)
    return out


def read(path, width, height):
    return np.fromfile(path, dtype=np.float32).reshape(int(height), int(width), 4).astype(np.float64)


def main():
    src, dst, width, height, kind = sys.argv[1:6]
    arguments = sys.argv[6:]
    a = read(src, width, height)
    if kind == 'mosaic':
        out = mosaic(a, int(arguments[0]), arguments[1] == '1')
    elif kind == 'sharpen':
        out = sharpen(a, int(arguments[0]), float(arguments[1]))
    elif kind == 'noise':
        out = noise(a, float(arguments[0]), int(arguments[1]), float(arguments[2]))
    elif kind == 'lens':
        kernel = read(*arguments[3:6])
        out = lens(a, int(arguments[0]), arguments[1] == '1', float(arguments[2]), kernel)
    else:
        raise SystemExit('unknown kind ' + kind)
    out.astype(np.float32).tofile(dst)
    print(out.shape[1], out.shape[0])


if __name__ == '__main__':
    main()
