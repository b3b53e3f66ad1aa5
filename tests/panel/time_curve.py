#!/usr/bin/env python3
"""Reference easing curve of the time-control editor's tests.

Usage: time_curve.py COUNT V1 V2 ...

The values are a curve list (x, y, handleX, handleY per point; 4 values for the two-point
form, none for the straight line). Prints COUNT lines "x y": the progress at x = i / (COUNT - 1),
each segment's parameter found by bisection on its x polynomial.
"""
import sys


def points_of(values):
    if len(values) == 4:
        a, b, c, d = values
        return [(0.0, 0.0, a, b), (1.0, 1.0, c, d)]
    if len(values) < 8 or len(values) % 4:
        return [(0.0, 0.0, 0.25, 0.25), (1.0, 1.0, 0.25, 0.25)]
    return [tuple(values[i:i + 4]) for i in range(0, len(values), 4)]


def bezier(p0, p1, p2, p3, t):
    u = 1.0 - t
    return u ** 3 * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t ** 3 * p3


def progress(points, x):
    i = 0
    while i + 2 < len(points) and x > points[i + 1][0]:
        i += 1
    ax, ay, ahx, ahy = points[i]
    bx, by, bhx, bhy = points[i + 1]
    xs = (ax, ax + ahx, bx - bhx, bx)
    lo, hi = 0.0, 1.0
    for _ in range(200):
        mid = (lo + hi) / 2
        if bezier(*xs, mid) < x:
            lo = mid
        else:
            hi = mid
    t = (lo + hi) / 2
    return bezier(ay, ay + ahy, by - bhy, by, t)


def main():
    count = int(sys.argv[1])
    points = points_of([float(v) for v in sys.argv[2:]])
    for i in range(count):
        x = i / (count - 1)
        print("%.17g %.17g" % (x, progress(points, x)))


main()
