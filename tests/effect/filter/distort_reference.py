#!/usr/bin/python3
"""References of the distortion filters: distort_reference.py IN OUT WIDTH HEIGHT KIND ARGUMENTS...

IN and OUT hold float32 RGBA rows from the top, premultiplied. Prints the output width and height.
  displace MAP MW MH X Y ROTATION SIZE ASPECT BLUR MOVEX MOVEY SCALE SCALEASPECT TURN METHOD FIT
                      the displacement map of the MW x MH map picture MAP (same layout) at those
                      item values; FIT 1 stretches the map over the picture
  ripple CX CY WIDTH HEIGHT SPEED COUNT INTERVAL AMPLIFY T
                      the ripple at local time T seconds
  polar CENTER SCALE ROTATION SWIRL
                      the polar transform; prints the output size and R
Pixel centres sit at (x + 0.5, y + 0.5). The constants are worked out in double precision and
stored in single precision, as the filters store them.
"""
import math
import sys

import numpy as np

from blur_reference import blur
from filter_reference import read

f32 = np.float32


def texel_index(i, size, mode):
    """Texel indices under an address mode, and whether each reads the picture (else 0)."""
    if mode == 'wrap':
        return i % size, np.ones(i.shape, bool)
    if mode == 'mirror':
        m = i % (2 * size)
        return np.where(m >= size, 2 * size - 1 - m, m), np.ones(i.shape, bool)
    return np.clip(i, 0, size - 1), (i >= 0) & (i < size)


def sample(picture, u, v, across='border', down='border'):
    """Linear filtering at normalised u, v, addressed across and down by mode."""
    h, w = picture.shape[:2]
    x = u * w - 0.5
    y = v * h - 0.5
    x0 = np.floor(x).astype(np.int64)
    y0 = np.floor(y).astype(np.int64)
    fx = (x - x0)[..., None]
    fy = (y - y0)[..., None]

    def texel(ix, iy):
        cx, inside_x = texel_index(ix, w, across)
        cy, inside_y = texel_index(iy, h, down)
        return picture[cy, cx] * (inside_x & inside_y)[..., None]

    top = texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx
    bottom = texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx
    return top * (1 - fy) + bottom * fy


def footprint(picture, cu, cv, eu, ev, nx, ny, across='border'):
    """The mean of nx x ny samples at the cell centres of the box eu x ev (texels) centred on cu, cv
    (texels); nx, ny per pixel."""
    h, w = picture.shape[:2]
    out = np.zeros(cu.shape + (4,))
    for j in range(int(ny.max())):
        for i in range(int(nx.max())):
            use = (i < nx) & (j < ny)
            su = (cu - eu / 2 + (i + 0.5) * eu / nx) / w
            sv = (cv - ev / 2 + (j + 0.5) * ev / ny) / h
            out += sample(picture, su, sv, across) * use[..., None]
    return out / (nx * ny)[..., None]


def count(extent):
    return np.minimum(np.trunc(np.abs(extent) / 2 + 1.5), 16).astype(np.int64)


def rounded(value):
    return int(math.floor(abs(value) + 0.5)) * (1 if value >= 0 else -1)


def displace(a, map_picture, args):
    x, y, rotation, size, aspect, b, move_x, move_y, scale, scale_aspect, turn = args[:11]
    method, fit = int(args[11]), int(args[12])
    height, width = a.shape[:2]
    s = rounded(size)
    asp = f32(aspect * 0.01)
    if s <= 0 or (not fit and (asp <= -1 or asp >= 1)):
        return a
    k = f32(s) / f32(max(map_picture.shape[:2]))
    if rounded(b) > 0:
        map_picture = blur(map_picture, rounded(b), 0.0, 0)
    mh, mw = map_picture.shape[0] * float(k), map_picture.shape[1] * float(k)
    if fit:
        mw, mh = width, height
    elif asp > 0:
        mw *= 1 - float(asp)
    elif asp < 0:
        mh *= 1 + float(asp)
    r = f32(math.radians(rotation))
    sin_r, cos_r = float(f32(math.sin(r))), float(f32(math.cos(r)))
    inverse = np.array([f32(1 / mw), f32(1 / mh)], np.float64)
    if method == 0:
        length = np.array([f32(2 * move_x), f32(2 * move_y)], np.float64)
    elif method == 1:
        v, q = scale * 0.01, scale_aspect * 0.01
        t = [v * (1 - q) if q > 0 else v, v * (1 + q) if q < 0 else v]
        length = np.array([f32(2 / (e + 1) - 2 if e > 0 else -2 * e) for e in t], np.float64)
    else:
        length = np.array([f32(f32(turn * 0.01) * f32(-4 * math.pi)), 0.0])
    px, py = np.meshgrid(np.arange(width) + 0.5, np.arange(height) + 0.5)
    cx = px + float(f32(-width / 2 - x))
    cy = py + float(f32(-height / 2 - y))
    qx, qy = cx + 0.5, cy + 0.5
    um = (qx * cos_r + qy * sin_r - 0.5) * inverse[0] + 0.5
    vm = (qy * cos_r - qx * sin_r - 0.5) * inverse[1] + 0.5
    corners = [(0, 0), (1, 0), (0, 1), (1, 1)]
    d = []
    for i, j in corners:
        m = sample(map_picture, um + i * inverse[0], vm + j * inverse[1])
        d.append(m[..., :2] - m[..., 3:] / 2)
    if method < 2:
        low = np.minimum.reduce(d)
        high = np.maximum.reduce(d)
        factor = np.stack([cx, cy], -1) * length if method == 1 else length
        lo, hi = low * factor, high * factor
    else:
        turned = []
        for (i, j), value in zip(corners, d):
            t = value[..., 0] * length[0]
            ux, uy = cx + i, cy + j
            turned.append(np.stack([np.cos(t) * ux - np.sin(t) * uy, np.sin(t) * ux + np.cos(t) * uy], -1))
        centre = np.stack([cx, cy], -1)
        lo = np.minimum.reduce(turned) - centre - 0.5
        hi = np.maximum.reduce(turned) - centre - 0.5
    e = hi - lo
    su = px + (lo[..., 0] + hi[..., 0]) / 2
    sv = py + (lo[..., 1] + hi[..., 1]) / 2
    single = (np.abs(e[..., 0]) < 1.05) & (np.abs(e[..., 1]) < 1.05)
    one = sample(a, su / width, sv / height)
    many = footprint(a, su, sv, e[..., 0], e[..., 1], count(e[..., 0]), count(e[..., 1]))
    return np.where(single[..., None], one, many)


def ripple(a, args):
    cx, cy, wave_width, depth, speed = args[:5]
    ripples, spacing, amplify, t = int(args[5]), int(args[6]), int(args[7]), args[8]
    height, width = a.shape[:2]
    interval = spacing + 1
    number = interval * ripples
    amplifier = interval * amplify
    mx = f32(1 / (2 * wave_width))
    my = f32(depth * 0.5)
    offset = f32(t * speed)
    px, py = np.meshgrid(np.arange(width) + 0.5, np.arange(height) + 0.5)
    vx = (px - f32(width * 0.5 + cx)).astype(f32)
    vy = (py - f32(height * 0.5 + cy)).astype(f32)
    d = np.sqrt(vx * vx + vy * vy)
    wave = (offset - d) * mx
    k = np.floor(wave).astype(np.int64)
    keep = d == 0
    if number > 0:
        keep |= (k < 0) | (k >= number)
    keep |= np.fmod(k, interval) != 0
    with np.errstate(divide='ignore', invalid='ignore'):
        r = (np.cos(2 * math.pi * (wave.astype(np.float64) - k)) - 1) * float(my) / d
    if amplifier > 0:
        r = np.where(k < amplifier, k * r / amplifier, r)
    elif amplifier < 0:
        fade = -amplifier
        r = np.where(k < fade, -r * (1 - k / fade), 0.0)
    r = np.where(keep, 0.0, r)
    out = sample(a, (px + vx * r) / width, (py + vy * r) / height)
    return np.where(keep[..., None], a, out)


def polar_constants(width, height, center, scale, rotation, swirl):
    r = scale / 100 * (width + height) / math.pi + center
    theta = rotation
    while theta < 0:
        theta += 360
    pia = float(f32(swirl)) * 2 * math.pi / (r - center)
    pio = min(abs(pia * width * 2 * math.sqrt(2) / (2 * math.pi)), width)
    values = (r, center, theta * 2 * math.pi / 360 + 3.5 * math.pi, pia, pio, width / (2 * math.pi),
              (height + center) / r)
    return r, [float(f32(v)) for v in values]


def polar(a, args):
    height, width = a.shape[:2]
    r_exact, (r, c, pix, pia, pio, kx, ky) = polar_constants(width, height, *args)
    n = int(math.ceil(2 * r_exact))
    px, py = np.meshgrid(np.arange(n) + 0.5, np.arange(n) + 0.5)
    dx, dy = px - r, py - r
    rho = np.hypot(dx, dy)
    phi = np.where(rho > 0, np.arctan2(dy, dx), 0.0)
    u = np.fmod((pix + pia * (r - rho) - phi) * kx, width)
    u = np.where(u < 0, u + width, u)
    v = rho * ky - c
    f = kx / np.maximum(rho, 1) * math.sqrt(2) + pio
    one = sample(a, u / width, v / height, 'mirror')
    m = count(f)
    many = footprint(a, u, v, f, np.ones_like(f), m, np.full(m.shape, 2), 'mirror')
    return np.where((np.abs(f) < 1.05)[..., None], one, many), r_exact


def main():
    src, dst, width, height, kind = sys.argv[1:6]
    arguments = sys.argv[6:]
    a = read(src, width, height)
    printed = []
    if kind == 'displace':
        out = displace(a, read(*arguments[:3]), [float(v) for v in arguments[3:]])
    elif kind == 'ripple':
        out = ripple(a, [float(v) for v in arguments])
    elif kind == 'polar':
        out, r = polar(a, [float(v) for v in arguments])
        printed.append(r)
    else:
        raise SystemExit('unknown kind ' + kind)
    out.astype(np.float32).tofile(dst)
    print(out.shape[1], out.shape[0], *printed)


if __name__ == '__main__':
    main()
