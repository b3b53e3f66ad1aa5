#!/usr/bin/env python3
"""Reference of the particle output's random values, written apart from the C++ code.

Usage: particle_random.py LAYER START N COUNT
Prints the object's base, then R0 of particle N and the COUNT values after it, each
followed by its unit value, one pair per line.
"""
import sys

from random_unit import random_next, random_seed, random_unit


def base(layer, start):
    shifted = (layer * 65536) & 0xFFFFFFFF
    if shifted & 0x80000000:
        shifted -= 1 << 32
    return shifted ^ start


def main(args):
    layer, start, n, count = (int(a) for a in args)
    b = base(layer, start)
    print(b)
    value = random_seed(b, n)
    for _ in range(count + 1):
        print(value, repr(random_unit(value)))
        value = random_next(value)


if __name__ == "__main__":
    main(sys.argv[1:])
