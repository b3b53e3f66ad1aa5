#!/usr/bin/env python3
"""Reference of the script random numbers, written apart from the C++ code.

Usage: script_random.py LAYER SUBOBJECT ITEMSEED FRAME CASE...
SUBOBJECT and ITEMSEED are "-" when the run has none. Each CASE is
"a,b,seed,frame" with "-" for an argument left out. Prints, one line per case,
rand(a, b, seed, frame) and rand1(seed, frame).
"""
import sys

M32 = 0xFFFFFFFF
M64 = 0xFFFFFFFFFFFFFFFF
C1 = 0x137bd137bd137bd1
C2 = 0x37bd137bd137bd13
C3 = 0x7bd137bd137bd137
C4 = 0xbd137bd137bd137b


def signed32(value):
    value &= M32
    return value - (1 << 32) if value & 0x80000000 else value


def run_seed(layer, subobject, itemseed):
    seed = (layer * 1913) & M32
    if subobject is not None:
        seed ^= (subobject * 757) & M32
    if itemseed is not None:
        seed ^= itemseed & M32
    return signed32(seed)


def draw(seed, frame):
    s = seed & M64
    f = frame & M64
    x = (s * 135829 + f * 97553) & M64
    x = ((x ^ (x << 17) ^ C1) + s) & M64
    x = ((x ^ (x >> 19) ^ C2) + f) & M64
    x = ((x ^ (x << 41) ^ C3) + s) & M64
    x = ((x ^ (x >> 47) ^ C4) + f) & M64
    y = (x * 97555 - (x // 135829) * 135829) & M64
    y = (y ^ (y << 17) ^ C1) & M64
    y = (y ^ (y >> 19) ^ C2) & M64
    y = (y ^ (y << 41) ^ C3) & M64
    y = (y ^ (y >> 47) ^ C4) & M64
    return y


def optional(text):
    return None if text == "-" else int(text)


def main(args):
    layer = int(args[0])
    subobject = optional(args[1])
    itemseed = optional(args[2])
    context_frame = int(args[3])
    for case in args[4:]:
        a, b, given_seed, given_frame = (optional(part) for part in case.split(","))
        seed = run_seed(layer, subobject, itemseed)
        frame = context_frame
        if given_seed is not None:
            seed = signed32(-given_seed) if given_seed < 0 else signed32(seed + given_seed)
        if given_frame is not None:
            frame = signed32(given_frame)
        y = draw(seed, frame)
        lo, hi = min(a, b), max(a, b)
        width = (hi - lo + 1) & M64
        value = (lo + (y % width if width else y)) & M64
        if value >= 1 << 63:
            value -= 1 << 64
        print(value, repr((y & M32) / 4294967296.0))


if __name__ == "__main__":
    main(sys.argv[1:])
