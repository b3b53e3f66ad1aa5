#!/usr/bin/python3
"""Line and fan clip masks: clip_reference.py OUT WIDTH HEIGHT line ANGLE WIDTH CX CY BLUR
                                         or OUT WIDTH HEIGHT fan BASE RANGE CX CY BLUR CENTRED

Each pixel is the mask at its centre, as the clipping filters define it; OUT gets float32 rows
from the top. A fan range of 0 or less is 1 everywhere, 360 or more 0 everywhere.
"""
import math
import sys

import numpy as np


def smooth(t):
    t = np.clip(t, 0.0, 1.0)
    return t * t * (3 - 2 * t)


def main():
    out, w, h, kind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    args = [float(v) for v in sys.argv[5:]]
    x, y = np.meshgrid(np.arange(w) + 0.5, np.arange(h) + 0.5)
    if kind == 'line':
        angle, width, cx, cy, blur = args
        theta = math.radians(angle)
        qx, qy = x - (w / 2 + cx), y - (h / 2 + cy)
        d = qx * math.sin(theta) - qy * math.cos(theta)
        length = blur + 1
        if width == 0:
            mask = smooth((d + length / 2) / length)
        else:
            r = width / 2
            mask = smooth((r - math.copysign(1, r) * np.abs(d)) / length)
    else:
        a, b, cx, cy, blur, centred = args
        if centred:
            if b < 0:
                a += 180
            a -= b / 2
        if b < 0:
            a += b
            b = -b
        if b <= 0:
            mask = np.ones_like(x)
        elif b >= 360:
            mask = np.zeros_like(x)
        else:
            def direction(deg):
                return -math.sin(math.radians(deg)), math.cos(math.radians(deg))
            qx, qy = x - (w / 2 + cx), y - (h / 2 + cy)
            s = direction(a)
            e = direction(a + b + 180)
            l = direction(a + b / 2 - 90)
            sS = qx * s[0] + qy * s[1]
            sE = qx * e[0] + qy * e[1]
            sL = qx * l[0] + qy * l[1]
            rng = (blur + 1) / 2
            limit = (max(0.0, 90 - abs(b - 180)) / 45 + math.sin(math.radians(b) / 2) / 2 + 1) * rng
            if b < 180:
                mask = 1 - smooth((rng - np.maximum(sS, sE)) / (2 * rng)) * smooth((limit - sL) / limit)
            else:
                mask = smooth((np.minimum(sS, sE) + rng) / (2 * rng)) * smooth((sL + limit) / limit)
    mask.astype(np.float32).tofile(out)


main()
