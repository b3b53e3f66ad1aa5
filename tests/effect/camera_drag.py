#!/usr/bin/env python3
"""Reference of one drag of the camera handle, written apart from the C++ code.

Usage: camera_drag.py MODE TX TY TZ POLAR AZIMUTH DISTANCE DX DY M00 M01 ... M33
MODE is orbit, dolly or pan; T the target; M the handle's matrix to preview pixels (row
vectors, row by row). Prints the new eye, the new target, then polar, azimuth and distance.
"""
import math
import sys


def transform(v, m):
    return [sum(v[k] * m[k][j] for k in range(4)) for j in range(4)]


def inverse(m):
    n = 4
    a = [list(map(float, row)) + [1.0 if i == j else 0.0 for j in range(n)] for i, row in enumerate(m)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[pivot] = a[pivot], a[col]
        p = a[col][col]
        a[col] = [x / p for x in a[col]]
        for r in range(n):
            if r != col:
                f = a[r][col]
                a[r] = [x - f * y for x, y in zip(a[r], a[col])]
    return [row[n:] for row in a]


def pan_offset(m, dx, dy):
    # The world offset, at the depth of the origin, of a mouse movement against the drag.
    s = transform([0.0, 0.0, 0.0, 1.0], m)
    moved = [s[0] - dx * s[3], s[1] - dy * s[3], s[2], s[3]]
    w = transform(moved, inverse(m))
    return [w[0] / w[3], w[1] / w[3], w[2] / w[3]]


def main(args):
    mode = args[0]
    tx, ty, tz, polar, azimuth, distance = (float(a) for a in args[1:7])
    dx, dy = int(args[7]), int(args[8])
    values = [float(a) for a in args[9:25]]
    m = [values[0:4], values[4:8], values[8:12], values[12:16]]
    turn = 2.0 * math.pi * 0.0005
    target = [tx, ty, tz]
    if mode == "orbit":
        azimuth += dx * turn
        polar = min(max(polar + dy * turn, 0.001), 3.1405928)
    elif mode == "dolly":
        distance = max(4.0, distance + dy * 8.0)
    else:
        offset = pan_offset(m, dx, dy)
        target = [t + o for t, o in zip(target, offset)]
    eye = [target[0] + distance * math.sin(polar) * math.sin(azimuth),
           target[1] + distance * math.cos(polar),
           target[2] + distance * math.sin(polar) * math.cos(azimuth)]
    print(" ".join(repr(v) for v in eye + target + [polar, azimuth, distance]))


if __name__ == "__main__":
    main(sys.argv[1:])
