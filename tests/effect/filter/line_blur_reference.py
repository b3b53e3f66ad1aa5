#!/usr/bin/python3
"""Reference of the radial, directional and border blurs: line_blur_reference.py IN OUT WIDTH HEIGHT KIND ARGS...

  radial RANGE X Y FIXED        prints: width height samples centreShiftX centreShiftY
  direction RANGE ANGLE RATIO FIXED   prints: width height samples
  border SIZE ASPECT ALPHA      prints: width height

IN and OUT hold float32 RGBA rows from the top. Sizes and steps are worked in single precision as the
filters do; a sample at a position reads the texel at its integer part (toward zero), 0 outside.
"""
import math
import sys

import numpy as np
from scipy.ndimage import uniform_filter1d

f32 = np.float32


def load(a, x, y):
    """Texels at the integer parts of float32 positions x, y (arrays), 0 outside."""
    h, w = a.shape[:2]
    ix = np.trunc(x).astype(np.int64)
    iy = np.trunc(y).astype(np.int64)
    inside = (ix >= 0) & (iy >= 0) & (ix < w) & (iy < h)
    out = np.zeros(x.shape + (4,), dtype=np.float64)
    out[inside] = a[iy[inside], ix[inside]]
    return out


def centres(width, height, left, top):
    ys, xs = np.mgrid[0:height, 0:width]
    return (xs.astype(f32) + f32(0.5) + f32(left), ys.astype(f32) + f32(0.5) + f32(top))


def radial(a, rng, x, y, fixed):
    h, w = a.shape[:2]
    rng = f32(rng)
    if rng <= 0:
        return a, [10, 0.0, 0.0]
    cx = f32(0.5) * f32(w) + f32(x)
    cy = f32(0.5) * f32(h) + f32(y)
    k = f32(100) / (f32(100) - rng)
    left = min(0, int(cx - k * cx - f32(0.5)))
    top = min(0, int(cy - k * cy - f32(0.5)))
    right = max(w, int(cx - (cx - f32(w)) * k + f32(0.5)))
    bottom = max(h, int(cy - (cy - f32(h)) * k + f32(0.5)))
    gx = max(abs(left), abs(right - w))
    gy = max(abs(top), abs(bottom - h))
    n = max(10, int(math.hypot(min(gx, w), min(gy, h))))
    shift = [0.0, 0.0]
    if fixed:
        left, top, right, bottom = 0, 0, w, h
    else:
        right = min(right, left + 16384)
        bottom = min(bottom, top + 16384)
        shift = [-0.5 * (right - w + left), -0.5 * (bottom - h + top)]
    step = rng * f32(0.01) / f32(n)
    px, py = centres(right - left, bottom - top, left, top)
    dx = cx - px
    dy = cy - py
    total = np.zeros(px.shape + (4,))
    for i in range(n):
        s = f32(i) * step
        total += load(a, px + s * dx, py + s * dy)
    return total / n, [n] + shift


def direction(a, rng, angle, ratio, fixed):
    h, w = a.shape[:2]
    rng = f32(rng)
    if rng <= 0:
        return a, [0]
    t = f32(angle) * f32(0.017453292)
    dx = -np.sin(t) * rng
    dy = np.cos(t) * rng
    ow, oh = w, h
    if not fixed:
        ow = w + 2 * math.ceil(abs(float(dx)))
        oh = h + 2 * math.ceil(abs(float(dy)))
    n = max(5, math.ceil(min(rng, np.hypot(f32(w), f32(h)))))
    step = (dx / f32(n), dy / f32(n))
    ratio = f32(ratio)
    px, py = centres(ow, oh, (w - ow) * 0.5, (h - oh) * 0.5)
    total = load(a, px, py)
    weights = 1.0
    for i in range(1, n):
        wi = 1.0 - (i * i) / (n * n)
        fi = f32(i)
        total += wi * load(a, px + fi * step[0], py + fi * step[1])
        total += wi * load(a, px - fi * step[0] * ratio, py - fi * step[1] * ratio)
        weights += 2.0 * wi
    return total / weights, [n]


def border(a, size, aspect, alpha):
    h, w = a.shape[:2]
    aspect = f32(aspect)
    hs = vs = size
    if aspect > 0:
        vs = max(int((f32(1) - aspect) * f32(size)), 0)
    elif aspect < 0:
        hs = max(int((f32(1) + aspect) * f32(size)), 0)
    if alpha:
        b = a[..., 3]
        if vs:
            b = uniform_filter1d(b, 2 * vs + 1, axis=0, mode='constant', cval=0.0)
        if hs:
            b = uniform_filter1d(b, 2 * hs + 1, axis=1, mode='constant', cval=0.0)
        return a * np.clip(2.0 * a[..., 3] * b - 1.0, 0.0, 1.0)[..., None], []
    px, py = centres(w, h, 0, 0)

    def fade(p, length, s):
        if s <= 0:
            return np.zeros(p.shape)
        t = np.clip(np.minimum(p, length - p) / s, 0.0, 1.0)
        return 1.0 - t * t * (3.0 - 2.0 * t)

    ux = fade(px.astype(np.float64), w, hs)
    uy = fade(py.astype(np.float64), h, vs)
    return a * np.maximum(0.0, 1.0 - np.sqrt(ux * ux + uy * uy))[..., None], []


def main():
    src, dst, width, height, kind = sys.argv[1:6]
    args = [float(v) for v in sys.argv[6:]]
    a = np.fromfile(src, dtype=np.float32).reshape(int(height), int(width), 4).astype(np.float64)
    if kind == 'radial':
        out, extra = radial(a, args[0], args[1], args[2], args[3] != 0)
    elif kind == 'direction':
        out, extra = direction(a, args[0], args[1], args[2], args[3] != 0)
    else:
        out, extra = border(a, int(args[0]), args[1], args[2] != 0)
    out.astype(np.float32).tofile(dst)
    print(out.shape[1], out.shape[0], *extra)


if __name__ == '__main__':
    main()
