#!/usr/bin/python3
"""The frame of border_shadow.sh on the CPU: decoration_reference.py WIDTH HEIGHT < RGBA > PPM.

The picture (8-bit straight RGBA rows on stdin) through "縁取り" (サイズ 5, ぼかし 5, white) and
"ドロップシャドウ" (defaults), drawn 1:1 with the picture centred on a 320 x 180 frame of 3366cc.
Images are premultiplied and rounded to half floats between the passes, as the GPU keeps them.
"""
import os
import sys

import numpy as np
from scipy.ndimage import correlate

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'effect', 'filter'))
from blur_reference import blur  # noqa: E402


def half(a):
    return a.astype(np.float16).astype(np.float64)


def over(top, under):
    return top + under * (1.0 - top[..., 3:4])


def border(p, s, b):
    """The outline of weighted alpha coverage, the picture over it at (s, s)."""
    i = np.arange(-s, s + 1, dtype=np.float32)
    d = np.sqrt(i[None, :] ** 2 + i[:, None] ** 2)
    w = 1.0 - np.minimum((d - 1.0) / np.float32(s), 1.0)
    coverage = correlate(np.pad(p[..., 3], s), w.astype(np.float64), mode='constant')
    limit = (s * b / 100.0 + 1.0) ** 2
    e = np.clip(coverage / limit, 0.0, 1.0)
    e = e * e * (3.0 - 2.0 * e)
    outline = np.repeat(e[..., None], 4, axis=2)
    return half(over(np.pad(p, ((s, s), (s, s), (0, 0))), outline))


def drop_shadow(p, x, y, density, spread):
    """Black at density times alpha, blurred, shifted by (x, y) behind the picture."""
    shadow = np.zeros_like(p)
    shadow[..., 3] = density * p[..., 3]
    shadow = half(blur(half(shadow), spread, 0.0, 0))
    h, w = shadow.shape[:2]
    out = np.zeros((abs(y) + h, abs(x) + w, 4))
    out[max(y, 0):max(y, 0) + h, max(x, 0):max(x, 0) + w] = shadow
    px, py = spread + max(-x, 0), spread + max(-y, 0)
    out[py:py + p.shape[0], px:px + p.shape[1]] = over(p, out[py:py + p.shape[0], px:px + p.shape[1]])
    return half(out), (px, py)


def read_picture(width, height):
    """The 8-bit straight RGBA rows on stdin, premultiplied."""
    rgba = np.frombuffer(sys.stdin.buffer.read(), np.uint8).reshape(height, width, 4) / 255.0
    p = rgba.copy()
    p[..., :3] *= p[..., 3:4]
    return p


def write_frame(image, left, top):
    """The premultiplied image at (left, top) over a 320 x 180 frame of 3366cc, as PPM on stdout."""
    frame = np.zeros((180, 320, 4))
    frame[top:top + image.shape[0], left:left + image.shape[1]] = image
    background = np.array([0x33, 0x66, 0xcc]) / 255.0
    rgb = frame[..., :3] + background * (1.0 - frame[..., 3:4])
    pixels = np.clip(np.floor(rgb * 255.0 + 0.5), 0, 255).astype(np.uint8)
    sys.stdout.buffer.write(b"P6\n320 180\n255\n" + pixels.tobytes())


def main():
    p = border(half(read_picture(int(sys.argv[1]), int(sys.argv[2]))), 5, 5)
    picture_left, picture_top = (320 - p.shape[1]) // 2, (180 - p.shape[0]) // 2
    d, (px, py) = drop_shadow(p, -40, 24, 0.4, 10)
    # The picture keeps its place: the grown image starts where the shift puts it.
    write_frame(d, picture_left - px, picture_top - py)


if __name__ == '__main__':
    main()
