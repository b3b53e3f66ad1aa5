#!/usr/bin/python3
"""Reference of the box blur through scipy: blur_reference.py IN OUT WIDTH HEIGHT SIZE ASPECT MODE STRENGTH [box].

With "box" SIZE is the radius of one box pass per axis, vertical first (the routine boxBlur).

IN and OUT hold float32 RGBA rows from the top. Prints the output width and height.
Each pass is scipy.ndimage.uniform_filter1d over 2r + 1 taps: mode 1 'constant' (0 outside),
mode 2 'nearest', mode 0 on the input zero-padded by r on both ends of the axis (the image grows).
STRENGTH above 0 averages in the exponential domain and clamps the way back at 0.
"""
import sys

import numpy as np
from scipy.ndimage import uniform_filter1d


def box(a, radius, axis, mode):
    if radius == 0:
        return a
    if mode == 0:
        pad = [(0, 0)] * a.ndim
        pad[axis] = (radius, radius)
        return uniform_filter1d(np.pad(a, pad), 2 * radius + 1, axis=axis, mode='constant', cval=0.0)
    return uniform_filter1d(a, 2 * radius + 1, axis=axis, mode='constant' if mode == 1 else 'nearest', cval=0.0)


def blur(a, size, aspect, mode, single=False):
    if single:
        return box(box(a, size, 0, mode), size, 1, mode)
    v = h = size
    aspect = np.float32(aspect)
    if aspect > 0:
        v = max(int((np.float32(1) - aspect) * np.float32(size)), 0)
    elif aspect < 0:
        h = max(int((np.float32(1) + aspect) * np.float32(size)), 0)
    # Rows are axis 0 (vertical), columns axis 1 (horizontal); the larger half of each axis first.
    for radius, axis in ((v - v // 2, 0), (h - h // 2, 1), (v // 2, 0), (h // 2, 1)):
        a = box(a, radius, axis, mode)
    return a


def main():
    src, dst, width, height, size, aspect, mode, strength = sys.argv[1:9]
    a = np.fromfile(src, dtype=np.float32).reshape(int(height), int(width), 4).astype(np.float64)
    strength = int(strength)
    if strength <= 0:
        out = blur(a, int(size), float(aspect), int(mode), sys.argv[9:] == ['box'])
    else:
        base = float(np.float32(1) + np.float32(0.15) * np.float32(strength))
        e = a.copy()
        e[..., :3] = np.exp(1.0 + base * np.clip(a[..., :3], 0.0, 1.0))
        b = blur(e, int(size), float(aspect), int(mode))
        out = b.copy()
        with np.errstate(divide='ignore'):
            out[..., :3] = np.maximum((np.log(b[..., :3]) - 1.0) / base, 0.0)
    out.astype(np.float32).tofile(dst)
    print(out.shape[1], out.shape[0])


if __name__ == '__main__':
    main()
