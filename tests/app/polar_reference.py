#!/usr/bin/python3
"""The frame of polar_vibration.sh on the CPU: polar_reference.py WIDTH HEIGHT DX DY < RGBA > PPM.

The picture (8-bit straight RGBA rows on stdin) through "極座標変換" at its defaults, wrapped
around a disc of radius R = (W + H) / pi, the disc drawn 1:1 with its centre at the middle of a
320 x 180 frame of 3366cc moved by (DX, DY).
"""
import math
import sys

import numpy as np

from decoration_reference import read_picture, write_frame


def sample(picture, u, v):
    """Linear filtering at texel coordinates (u, v): mirrored across, transparent black down."""
    h, w = picture.shape[:2]
    x, y = u - 0.5, v - 0.5
    x0, y0 = np.floor(x).astype(int), np.floor(y).astype(int)
    fx, fy = (x - x0)[..., None], (y - y0)[..., None]

    def texel(i, j):
        k = np.mod(i, 2 * w)
        k = np.where(k >= w, 2 * w - 1 - k, k)
        inside = ((j >= 0) & (j < h))[..., None]
        return np.where(inside, picture[np.clip(j, 0, h - 1), k], 0.0)

    return (texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx) * (1 - fy) + \
        (texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx) * fy


def polar(picture):
    """The defaults: no hole, no zoom, turn or twist."""
    h, w = picture.shape[:2]
    r = (w + h) / math.pi
    n = math.ceil(2 * r)
    kx, ky = w / (2 * math.pi), h / r
    ys, xs = np.mgrid[0:n, 0:n] + 0.5
    dx, dy = xs - r, ys - r
    rho = np.hypot(dx, dy)
    phi = np.where(rho > 0, np.arctan2(dy, dx), 0.0)
    u = np.mod((3.5 * math.pi - phi) * kx, w)
    v = rho * ky
    f = kx / np.maximum(rho, 1.0) * math.sqrt(2.0)
    out = sample(picture, u, v)
    # Where a pixel spans more than about a texel around the circle: two rows of m samples
    # across the footprint, half a texel apart down.
    wide = np.abs(f) >= 1.05
    m = np.minimum(np.trunc(np.abs(f) / 2 + 1.5), 16).astype(int)
    total = np.zeros_like(out)
    for i in range(16):
        use = wide & (i < m)
        at = u + (i + 0.5 - m / 2.0) * f / m
        for row in (-0.25, 0.25):
            total += np.where(use[..., None], sample(picture, at, v + row), 0.0)
    return np.where(wide[..., None], total / (2 * m)[..., None], out)


def main():
    width, height, dx, dy = (int(a) for a in sys.argv[1:5])
    disc = polar(read_picture(width, height)).astype(np.float16).astype(np.float64)
    n = disc.shape[0]
    write_frame(disc, 160 + dx - n // 2, 90 + dy - n // 2)


if __name__ == '__main__':
    main()
