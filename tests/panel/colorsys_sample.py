#!/usr/bin/env python3
"""Reference colour conversions of the colour panel's tests.

Usage: colorsys_sample.py SEED COUNT

Prints COUNT lines "rgb r g b h s v" and COUNT lines "hsv h s v r g b": seeded inputs that a
float holds exactly (multiples of 1/65536, greys and black among them) and colorsys's results.
"""
import colorsys
import random
import sys


def unit(rng):
    # Every eighth value an edge, so that greys, black and full channels occur.
    if rng.random() < 0.125:
        return rng.choice([0.0, 1.0])
    return rng.randrange(65537) / 65536.0


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    for _ in range(count):
        r, g, b = unit(rng), unit(rng), unit(rng)
        if rng.random() < 0.1:
            g = b = r
        print("rgb %.17g %.17g %.17g %.17g %.17g %.17g" % ((r, g, b) + colorsys.rgb_to_hsv(r, g, b)))
    for _ in range(count):
        h, s, v = unit(rng), unit(rng), unit(rng)
        print("hsv %.17g %.17g %.17g %.17g %.17g %.17g" % ((h, s, v) + colorsys.hsv_to_rgb(h, s, v)))


if __name__ == "__main__":
    main()
