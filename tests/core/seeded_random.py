#!/usr/bin/env python3
"""Reference of the seeded generator's three steps, written apart from the C++ code.

Usage: seeded_random.py COUNT K,N... [unit X...]
For each pair K,N prints randomSeed(K, N), then the COUNT states randomNext gives after it,
each followed by its randomUnit, all on one line. After "unit", prints randomUnit of each
unsigned 64-bit X on a line of its own.
"""
import struct
import sys

M64 = 0xFFFFFFFFFFFFFFFF
K1 = 0x137bd137bd137bd1
K2 = 0x37bd137bd137bd13
K3 = 0x7bd137bd137bd137
K4 = 0xbd137bd137bd137b
A = 135829
B = 97555
C = 97553


def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def random_seed(k, n):
    """k and n are signed integers; they enter as their 64-bit two's complement."""
    k &= M64
    n &= M64
    x = (k * A + n * C) & M64
    x = ((x << 17) & M64) ^ x ^ K1
    x = (x + k) & M64
    x = (x >> 19) ^ x ^ K2
    x = (x + n) & M64
    x = ((x << 41) & M64) ^ x ^ K3
    x = (x + k) & M64
    x = (x >> 47) ^ x ^ K4
    return (x + n) & M64


def random_next(x):
    y = (x * B - (x // A) * A) & M64
    y = ((y << 17) & M64) ^ y ^ K1
    y = (y >> 19) ^ y ^ K2
    y = ((y << 41) & M64) ^ y ^ K3
    return (y >> 47) ^ y ^ K4


def random_unit(x):
    return single(single(float(x % 0x100000001)) * 2.0 ** -32)


def main(args):
    count = int(args[0])
    rest = args[1:]
    units = rest[rest.index("unit") + 1:] if "unit" in rest else []
    pairs = rest[:rest.index("unit")] if "unit" in rest else rest
    for pair in pairs:
        k, n = (int(v) for v in pair.split(","))
        x = random_seed(k, n)
        line = [str(x)]
        for _ in range(count):
            x = random_next(x)
            line += [str(x), repr(random_unit(x))]
        print(" ".join(line))
    for value in units:
        print(repr(random_unit(int(value))))


if __name__ == "__main__":
    main(sys.argv[1:])
