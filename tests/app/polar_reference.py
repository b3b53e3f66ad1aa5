#!/usr/bin/python3
"""The frame of polar_vibration.sh on the CPU: polar_reference.py WIDTH HEIGHT DX DY < RGBA > PPM.

The picture (8-bit straight RGBA rows on stdin) through "極座標変換" at its defaults (the filter's
reference in tests/effect/filter/distort_reference.py), the disc drawn 1:1 with its centre at the
middle of a 320 x 180 frame of 3366cc moved by (DX, DY).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'effect', 'filter'))
from decoration_reference import read_picture, write_frame  # noqa: E402
from distort_reference import polar  # noqa: E402


def main():
    width, height, dx, dy = (int(a) for a in sys.argv[1:5])
    disc, _ = polar(read_picture(width, height), [0.0, 100.0, 0.0, 0.0])
    disc = disc.astype(np.float16).astype(np.float64)
    n = disc.shape[0]
    write_frame(disc, 160 + dx - n // 2, 90 + dy - n // 2)


if __name__ == '__main__':
    main()
