#!/usr/bin/env python3
"""Reference of the random movement's numbers, written apart from the C++ code.

Usage: random_unit.py NAME SCALE MAX MIN INSTANCE START LAYER KEY...
Prints the seed, then unit(seed, key) for each key, one per line.
"""
import struct
import sys

M32 = 0xFFFFFFFF
M64 = 0xFFFFFFFFFFFFFFFF
C1 = 0x137bd137bd137bd1
C2 = 0x37bd137bd137bd13
C3 = 0x7bd137bd137bd137
C4 = 0xbd137bd137bd137b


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


def first(s, k):
    """The first value of a seed and a key, both as unsigned 64-bit numbers."""
    x = (k * 97553 + s * 135829) & M64
    x = ((x ^ (x << 17) ^ C1) + s) & M64
    x = ((x ^ (x >> 19) ^ C2) + k) & M64
    x = ((x ^ (x << 41) ^ C3) + s) & M64
    return ((x ^ (x >> 47) ^ C4) + k) & M64


def following(x):
    """The value after x."""
    y = (x * 97555 - (x // 135829) * 135829) & M64
    y = (y ^ (y << 17) ^ C1) & M64
    y = (y ^ (y >> 19) ^ C2) & M64
    y = (y ^ (y << 41) ^ C3) & M64
    return (y ^ (y >> 47) ^ C4) & M64


def unit_of(y):
    """A value as a single-precision number in 0 ... 1."""
    single = struct.unpack("f", struct.pack("f", float(y % 4294967297)))[0]
    return struct.unpack("f", struct.pack("f", single * 2.0 ** -32))[0]


def unit(seed, key):
    return unit_of(following(first(to_signed64(seed) & M64, to_signed64(key) & M64)))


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
