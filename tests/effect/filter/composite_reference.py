#!/usr/bin/python3
"""Gradation, mask and image composite samples, one value or texel per output pixel centre:

  composite_reference.py OUT W H gradient TYPE RANGE ANGLE CX CY R0 G0 B0 A0 R1 G1 B1 A1
      the gradient colour (RGBA);
  composite_reference.py OUT W H mask PICTURE PW PH X Y MW MH ROTATION
      the mask weight, the picture (mask width MW x height MH on screen) sampled with a transparent border;
  composite_reference.py OUT W H composite PICTURE PW PH ZOOM X Y WRAP TYPE
      the picture's colour as the composite draws it (luminance on all four channels for types 3, 4).

PICTURE holds PW x PH premultiplied RGBA float32 texels, rows from the top; OUT gets float32 rows
from the top.
"""
import math
import sys

import numpy as np

from distort_reference import sample


def smooth(u):
    u = np.clip(u, 0.0, 1.0)
    return u * u * (3 - 2 * u)


def bilinear(picture, u, v, wrap):
    """Linear filtering at normalised u, v; out of range: wrapped, or transparent black."""
    mode = 'wrap' if wrap else 'border'
    return sample(picture, u, v, mode, mode)


def luminance(c):
    return c[..., 0] * 0.299 + c[..., 1] * 0.587 + c[..., 2] * 0.114


def gradient(x, y, w, h, args):
    shape, r, angle, cx, cy = args[:5]
    col0 = np.array(args[5:9])
    col1 = np.array(args[9:13])
    theta = math.radians(angle)
    dx, dy = math.sin(theta), -math.cos(theta)
    qx, qy = x - (w / 2 + cx), y - (h / 2 + cy)
    along = qx * dx + qy * dy
    with np.errstate(divide='ignore', invalid='ignore'):
        if shape == 0:
            t = 1 - smooth((along + r / 2) / r)
        elif shape == 1:
            distance = np.hypot(qx, qy)
            t = smooth(distance / r) if r > 0 else (distance > 0).astype(np.float64)
        elif shape == 2:
            across = -qx * dy + qy * dx
            t = 1 - smooth((r - (np.abs(along) + np.abs(across))) / r) if r > 0 else np.ones_like(x)
        elif shape == 3:
            t = 1 - smooth((r - np.abs(along)) / r) if r > 0 else np.ones_like(x)
        else:
            t = np.zeros_like(x)
    return col0 + t[..., None] * (col1 - col0)


def read_picture(path, pw, ph):
    return np.fromfile(path, dtype=np.float32).astype(np.float64).reshape(ph, pw, 4)


def main():
    out, w, h, kind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    x, y = np.meshgrid(np.arange(w) + 0.5, np.arange(h) + 0.5)
    if kind == 'gradient':
        result = gradient(x, y, w, h, [float(v) for v in sys.argv[5:]])
    elif kind == 'mask':
        pw, ph = int(sys.argv[6]), int(sys.argv[7])
        picture = read_picture(sys.argv[5], pw, ph)
        mx, my, mw, mh, rotation = [float(v) for v in sys.argv[8:]]
        theta = math.radians(rotation)
        qx, qy = x - w / 2 - mx, y - h / 2 - my
        u = qx * math.cos(theta) + qy * math.sin(theta)
        v = -qx * math.sin(theta) + qy * math.cos(theta)
        result = luminance(bilinear(picture, u / mw + 0.5, v / mh + 0.5, False))
    else:
        pw, ph = int(sys.argv[6]), int(sys.argv[7])
        picture = read_picture(sys.argv[5], pw, ph)
        zoom, px, py = [float(v) for v in sys.argv[8:11]]
        wrap, shape = int(sys.argv[11]), int(sys.argv[12])
        k = 1 / zoom
        cu = x * k + pw / 2 - (w / 2 + px) / zoom
        cv = y * k + ph / 2 - (h / 2 + py) / zoom
        if k < 1.05:
            result = bilinear(picture, cu / pw, cv / ph, wrap)
        else:
            n = min(int(k / 2 + 1.5), 16)
            result = np.zeros((h, w, 4))
            for j in range(n):
                for i in range(n):
                    su = (cu - k / 2 + (i + 0.5) * k / n) / pw
                    sv = (cv - k / 2 + (j + 0.5) * k / n) / ph
                    result += bilinear(picture, su, sv, wrap)
            result /= n * n
        if shape >= 3:
            result = np.repeat(luminance(result)[..., None], 4, axis=2)
    result.astype(np.float32).tofile(out)


main()
