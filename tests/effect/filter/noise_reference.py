#!/usr/bin/python3
"""References of the raster, the noise and the vibration, written apart from the shaders.

noise_reference.py IN OUT WIDTH HEIGHT KIND ARGUMENTS...: IN and OUT hold float32 RGBA rows from
the top, premultiplied; prints the output width and height. SMOOTH and UNIFORM are files of the
256 x 256 float32 noise textures (rows from the top).
  raster A B PERIOD T VERTICAL RANDOM FRAMEBUFFER SMOOTH
          "横幅" A and "高さ" B rounded, "周期" PERIOD, local time T seconds
  noise STRENGTH THRESHOLD MODE TYPE SEED SPEEDX SPEEDY CHANGE CYCLEX CYCLEY T SMOOTH UNIFORM
          the picture multiplied by the noise (MODE 0) or its colour only (MODE 1)
noise_reference.py quake START END INDEX LAYER POSITION PERIOD X Y Z RANDOM COMPLEX
          prints the offsets added to ox, oy, oz
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'core'))
from seeded_random import random_next, random_seed, random_unit  # noqa: E402

f32 = np.float32
M32 = 0xFFFFFFFF


def texture(path):
    return np.fromfile(path, dtype=np.float32).reshape(256, 256)


def sine(x):
    """The single-precision sine of single-precision arguments."""
    return np.sin(np.asarray(x, dtype=np.float64)).astype(np.float32)


def raster_shift(band, cycle, pi2, divide, noise):
    """s(Y) of the bands Y (float32), plain without a noise texture."""
    band = band.astype(np.float32)
    if noise is None:
        return sine((band + cycle) * pi2)
    total = np.zeros_like(band)
    for j in range(3):
        a = band + f32(cycle / f32(2 ** j))
        for o in range(3):
            ao = f32(2 ** o) * a
            # The remainder keeps the sign of the dividend; a negative index reads 0.
            i = np.fmod(np.trunc(ao * divide) + f32(1 + o + 6 * j), f32(256)).astype(int)
            inside = i >= 0
            k = np.where(inside, i, 0)
            if j == 0:
                n = noise[1 + o, k]
            elif j == 1:
                n = noise[k, 7 + o]
            else:
                n = noise[k, k]
            n = np.where(inside, n, f32(0))
            total = total + (f32(2 ** (4 - j - o)) / f32(49)) * n * sine(ao * pi2)
    return total


def raster(a, width, height, period, t, vertical, random, frame_buffer, noise):
    if vertical:
        # Rows and columns exchanged: the vertical raster is the horizontal one of the transpose.
        out = raster(a.transpose(1, 0, 2), width, height, period, t, False, random, frame_buffer, noise)
        return out.transpose(1, 0, 2)
    h, w = a.shape[:2]
    out_w = w if frame_buffer else w + 2 * width
    across = h
    cycle = f32(t * (period * height) + (across // height + 1) * height - across * 0.5)
    pi2 = f32(2.0 * math.pi / height)
    divide = f32(1.0 / height)
    length = f32(width)
    offset = width if frame_buffer else 0
    rows = np.arange(h)
    s0 = raster_shift(rows - 1, cycle, pi2, divide, noise if random else None)
    s1 = raster_shift(rows + 1, cycle, pi2, divide, noise if random else None)
    lo = np.trunc(np.minimum(s0, s1) * length + f32(0.5)).astype(int)
    hi = np.trunc(np.maximum(s0, s1) * length + f32(0.5)).astype(int)
    x = np.arange(out_w)[None, :] + offset - int(length)
    first = x + lo[:, None]
    last = x + hi[:, None]
    # Sums of texels below k along each row, 0 outside the picture.
    prefix = np.concatenate([np.zeros((h, 1, 4)), np.cumsum(a, axis=1)], axis=1)
    r = rows[:, None]
    total = prefix[r, np.clip(last + 1, 0, w)] - prefix[r, np.clip(first, 0, w)]
    return total / (last - first + 1)[..., None]


def ease(f):
    return (1.0 - np.cos(math.pi * f)) * 0.5


def value_noise(x, y, z, smooth):
    ix, iy, iz = np.floor(x), np.floor(y), np.floor(z)
    wx, wy, wz = ease(x - ix), ease(y - iy), ease(z - iz)
    ix, iy, iz = ix.astype(int), iy.astype(int), iz.astype(int)

    def lattice(i, j, k):
        return smooth[(j + 79 * k) & 255, (i + 79 * k) & 255].astype(np.float64)

    planes = []
    for c in (0, 1):
        top = lattice(ix, iy, iz + c) * (1 - wx) + lattice(ix + 1, iy, iz + c) * wx
        bottom = lattice(ix, iy + 1, iz + c) * (1 - wx) + lattice(ix + 1, iy + 1, iz + c) * wx
        planes.append(top * (1 - wy) + bottom * wy)
    return planes[0] * (1 - wz) + planes[1] * wz


def fractal(x, y, z, folded, smooth):
    step = (7 / 256, 17 / 256, 31 / 256)
    total = np.zeros_like(x)
    for _ in range(6):
        v = value_noise(x, y, z, smooth)
        total = total * 0.5 + (np.abs(v) if folded else v)
        x, y, z = x * 0.5 + step[0], y * 0.5 + step[1], z * 0.5 + step[2]
    return total


def bilinear_wrapped(tex, u, v):
    """Linear filtering with wrapped addressing at the normalised coordinates."""
    x = u * 256 - 0.5
    y = v * 256 - 0.5
    x0, y0 = np.floor(x), np.floor(y)
    fx, fy = x - x0, y - y0
    x0, y0 = x0.astype(int), y0.astype(int)

    def at(i, j):
        return tex[j & 255, i & 255].astype(np.float64)

    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + \
        (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy


def noise(a, strength, threshold, mode, kind, seed, speed_x, speed_y, change, cycle_x, cycle_y, t, smooth, uniform):
    h, w = a.shape[:2]
    s = f32(strength * 0.01)
    d = f32(threshold * 0.01)
    if s <= 0:
        return a
    if s >= 2 or d >= 1:
        out = np.zeros_like(a)
        if mode == 1:
            out[..., 3] = a[..., 3]
        return out
    cycle = (f32(cycle_x), f32(cycle_y))
    offset = [f32(float(f32(speed_x)) * t * 30.0), f32(float(f32(speed_y)) * t * 30.0)]
    accelerate = float(f32(float(f32(change)) * t * 3.0))
    x1 = random_next(random_seed(seed, 0))
    x2 = random_next(x1)
    offset[0] = f32(offset[0] + f32(f32(random_unit(x1)) * f32(256)))
    offset[1] = f32(offset[1] + f32(f32(random_unit(x2)) * f32(256)))
    offset[0] = f32(offset[0] - f32(f32(w) * cycle[0]) * f32(0.5))
    offset[1] = f32(offset[1] - f32(f32(h) * cycle[1]) * f32(0.5))
    px = (np.arange(w)[None, :] * cycle[0] + offset[0]).astype(np.float64) + np.zeros((h, 1))
    py = (np.arange(h)[:, None] * cycle[1] + offset[1]).astype(np.float64) + np.zeros((1, w))
    z = np.full_like(px, accelerate)
    limit = float(d)
    ratio = float(f32(1) / (f32(1) - d))
    if kind == 3:
        zz = accelerate * 10.0
        f = zz - math.floor(zz)
        i = zz - f
        a1 = bilinear_wrapped(uniform, (px + 79 * i + 0.5) / 256, (py + 79 * i + 0.5) / 256)
        a2 = bilinear_wrapped(uniform, (px + 79 * (i + 1) + 0.5) / 256, (py + 79 * (i + 1) + 0.5) / 256)
        e = np.clip(a1 + (a2 - a1) * f - limit, 0.0, 1.0)
    elif kind in (0, 1, 2, 4, 5):
        total = fractal(px, py, z, kind in (1, 2, 4), smooth)
        v = {
            0: lambda: total + 0.5,
            1: lambda: 1.0 - 2.0 * total,
            2: lambda: 2.0 * total,
            4: lambda: np.sin((0.5 - total + px / 256.0) * 4.0 * math.pi) * 0.5 + 0.5,
            5: lambda: np.sin(np.sin(total * 8.0 * math.pi) * 2.0 * math.pi) * 0.5 + 0.5,
        }[kind]()
        e = np.clip((v - limit) * ratio, 0.0, 1.0)
    else:
        e = np.zeros_like(px)
    level = float(s)
    alpha = (2.0 - level) * e if level > 1.0 else 1.0 - level * (1.0 - e)
    out = a.copy()
    if mode == 1:
        out[..., :3] *= alpha[..., None]
    else:
        out *= alpha[..., None]
    return out


def round_half_away(v):
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def signed32(v):
    v &= M32
    return v - (1 << 32) if v & 0x80000000 else v


def quake(start, end, index, layer, position, period, x, y, z, random, complex_):
    amplitude = (float(f32(x)), float(f32(y)), float(f32(z)))
    key = (((((end << 4) ^ index) << 4) ^ start) << 8) & M32
    q = round_half_away(period)
    weight, salt = 1.0, 0
    offset = [0.0, 0.0, 0.0]
    while True:
        c = (position - start) / q
        n = math.trunc(c)
        phi = (c - n) * math.pi + (math.pi if n % 2 else 0.0)
        w = math.cos(phi) if q == 1 else math.sin(phi)
        if random:
            state = random_seed(signed32(key ^ salt ^ layer), n)
            units = []
            for _ in range(3):
                state = random_next(state)
                units.append(random_unit(state))
            shake = [units[k] * amplitude[k] * w for k in range(3)]
        else:
            shake = [amplitude[k] * w for k in range(3)]
        offset = [offset[k] + shake[k] / weight for k in range(3)]
        weight *= 2.0
        salt += 3571
        q = (2 * q) >> 2
        if not complex_ or q <= 0:
            return offset


def main(args):
    if args[0] == 'quake':
        v = [float(a) for a in args[1:]]
        print(*('%.9g' % o for o in quake(int(v[0]), int(v[1]), int(v[2]), int(v[3]), v[4], v[5], v[6], v[7],
                                         v[8], int(v[9]), int(v[10]))))
        return
    source, target, width, height, kind = args[0], args[1], int(args[2]), int(args[3]), args[4]
    a = np.fromfile(source, dtype=np.float32).reshape(height, width, 4).astype(np.float64)
    rest = args[5:]
    if kind == 'raster':
        out = raster(a, int(rest[0]), int(rest[1]), float(rest[2]), float(rest[3]), rest[4] == '1', rest[5] == '1',
                     rest[6] == '1', texture(rest[7]))
    elif kind == 'noise':
        v = [float(r) for r in rest[:11]]
        out = noise(a, v[0], v[1], int(v[2]), int(v[3]), int(v[4]), v[5], v[6], v[7], v[8], v[9], v[10],
                    texture(rest[11]), texture(rest[12]))
    else:
        raise SystemExit('no kind ' + kind)
    out.astype(np.float32).tofile(target)
    print(out.shape[1], out.shape[0])


if __name__ == '__main__':
    main(sys.argv[1:])
