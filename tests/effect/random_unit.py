#!/usr/bin/env python3
"""Reference of the random movement's numbers, written apart from the C++ code.

Usage: random_unit.py NAME SCALE MAX MIN INSTANCE START LAYER KEY...
Prints the seed, then unit(seed, key) for each key, one per line.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "core"))
from seeded_random import M64, random_next, random_seed, random_unit  # noqa: E402

M32 = 0xFFFFFFFF


def fnv1a64(data):
    h = 0xcbf29ce484222325
    for byte in data:
        h = ((h ^ byte) * 0x100000001b3) & M64
    return h


def item_seed(name, scale, maximum, minimum):
    h = fnv1a64(name.encode("utf-16-le"))
    seed = ((((scale << 8) ^ (maximum & M32)) << 8) & M32)
    return (seed ^ (h >> 32) ^ (minimum & M32) ^ (h & M32)) & M32


def to_signed64(value):
    value &= M32
    return value - (1 << 32) if value & 0x80000000 else value


def unit(seed, key):
    return random_unit(random_next(random_seed(to_signed64(seed), to_signed64(key))))


def main(args):
    name = args[0]
    scale, maximum, minimum, instance, start, layer = (int(a) for a in args[1:7])
    context = ((((instance << 8) ^ start) << 8) ^ layer) & M32
    seed = item_seed(name, scale, maximum, minimum) ^ context
    print(to_signed64(seed))
    for key in args[7:]:
        print(repr(unit(seed, int(key))))


if __name__ == "__main__":
    main(sys.argv[1:])
