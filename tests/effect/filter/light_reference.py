#!/usr/bin/python3
"""Reference of the light filters: light_reference.py IN OUT WIDTH HEIGHT KIND ARGS...

  glow STRENGTH SPREAD ANGLE THRESHOLD RATIO BLUR SHAPE R G B LIGHTONLY FIXED
  bloom STRENGTH SPREAD THRESHOLD SPEED R G B FIXED
  light STRENGTH SPREAD RATIO BACKLIGHT R G B
  flash STRENGTH X Y MODE R G B FIXED          prints: width height centreShiftX centreShiftY
  diffusion STRENGTH SPREAD FIXED

IN and OUT hold float32 RGBA rows from the top, premultiplied. Prints the output width and height.
R G B is the light colour from 0 to 1, a negative R leaving it unset. Gains, thresholds and streak
steps are worked in single precision as the filters do; blends are those of the shared list.
"""
import math
import sys

import numpy as np

from blur_reference import blur
from line_blur_reference import load, radial

f32 = np.float32


def toward_zero_half(a, b):
    """(a - b) / 2 with the integer division toward zero."""
    return int((a - b) / 2)


def shifted(a, width, height, ox, oy):
    """A width x height picture whose (x, y) holds a(x + ox, y + oy), 0 outside."""
    out = np.zeros((height, width, 4))
    h, w = a.shape[:2]
    for y in range(height):
        sy = y + oy
        if 0 <= sy < h:
            for x in range(width):
                sx = x + ox
                if 0 <= sx < w:
                    out[y, x] = a[sy, sx]
    return out


def add_layer(dst, src):
    """Entry 12: colours added, alpha source + destination x (1 - source alpha)."""
    out = dst + src
    out[..., 3] = src[..., 3] + dst[..., 3] * (1.0 - src[..., 3])
    return out


def add_image(dst, src):
    """Entry 13: colours added, alpha source x (1 - destination alpha) + destination."""
    out = dst + src
    out[..., 3] = src[..., 3] * (1.0 - dst[..., 3]) + dst[..., 3]
    return out


def over(dst, src):
    """Entry 0: premultiplied source over."""
    return src + dst * (1.0 - src[..., 3:4])


def tint(a, rgb):
    """Entry 15 under a solid colour of alpha 1: (colour x alpha, alpha)."""
    if rgb[0] < 0:
        return a
    out = a.copy()
    out[..., :3] = np.array(rgb)[None, None, :] * a[..., 3:4]
    return out


def extract(a, threshold, gain):
    threshold = f32(threshold)
    gain = f32(gain)
    y = 0.299 * a[..., 0] + 0.587 * a[..., 1] + 0.114 * a[..., 2]
    w = np.maximum(y - threshold, 0.0) * gain
    out = np.empty(a.shape)
    out[..., :3] = np.minimum(a[..., :3] * w[..., None], gain)
    out[..., 3] = np.minimum(w, 1.0)
    return out


def centred(dst, layer):
    h, w = dst.shape[:2]
    return shifted(layer, w, h, toward_zero_half(layer.shape[1], w), toward_zero_half(layer.shape[0], h))


def ray(target, light, length, ratio, angle):
    length = f32(length)
    if not length > 0:
        return target
    lh, lw = light.shape[:2]
    th, tw = target.shape[:2]
    t = f32(angle) * f32(0.017453292)
    n = max(5, math.ceil(min(length, np.hypot(f32(lw), f32(lh)))))
    unit = length / f32(n)
    step = (-np.sin(t) * unit, np.cos(t) * unit)
    ratio = f32(ratio)
    ys, xs = np.mgrid[0:th, 0:tw]
    px = xs.astype(f32) + f32(0.5) + f32((lw - tw) * 0.5)
    py = ys.astype(f32) + f32(0.5) + f32((lh - th) * 0.5)
    total = load(light, px, py)
    weights = 1.0
    for i in range(1, n):
        s = min(max((n - i) / n, 0.0), 1.0)
        wi = s * s * (3.0 - 2.0 * s)
        fi = f32(i)
        total += wi * load(light, px + fi * step[0], py + fi * step[1])
        total += wi * load(light, px - fi * step[0] * ratio, py - fi * step[1] * ratio)
        weights += 2.0 * wi
    return add_layer(target, total / weights)


def rays(shape, k, m, a):
    n = m * k
    table = {
        1: [(k, 1, a), (n, 1, a + 90)],
        2: [(k, m, a), (k, m, a + 120), (k, m, a - 120)],
        3: [(k, 1, a), (n, 1, a + 45), (k, 1, a + 90), (n, 1, a - 45)],
        4: [(k, m, a), (k, m, a + 72), (k, m, a + 144), (k, m, a + 216), (k, m, a + 288)],
        5: [(k, 1, a), (n, 1, a + 30), (k, 1, a + 60), (n, 1, a + 90), (k, 1, a + 120), (n, 1, a + 150)],
        6: [(n, 1, a + 90)],
    }
    return table.get(shape)


def glow(a, strength, spread, angle, threshold, ratio, soften, shape, rgb, light_only, fixed):
    h, w = a.shape[:2]
    gain = f32(32) * f32(strength) / f32(100)
    if shape == 0:
        gain *= f32(4)
    light = tint(extract(a, threshold / 100, gain), rgb)
    e = int(round(spread))
    gw, gh = (w, h) if fixed else (w + 2 * e, h + 2 * e)
    out = np.zeros((gh, gw, 4))
    table = rays(shape, f32(e), f32(ratio / 100), f32(angle))
    if table is not None:
        for length, r, ang in table:
            out = ray(out, light, length, r, ang)
    else:
        layer = blur(light, e // 2, 0.0, 0)
        out = add_layer(out, centred(out, layer))
        layer = blur(layer, e - e // 2, 0.0, 0, True)
        out = add_layer(out, centred(out, layer))
    q = int(round(soften))
    if q > 0:
        out = blur(out, q, 0.0, 1 if fixed else 0, True)
    if light_only:
        return out
    return add_image(out, centred(out, a))


def bloom(a, strength, spread, threshold, speed, rgb, fixed):
    h, w = a.shape[:2]
    f = f32(strength / 100)
    gain = f32(1.25) * f if f <= 1 else f32(1.25) * (f32(3) * f - f32(2))
    light = tint(extract(a, threshold / 100, gain), rgb)
    e = int(round(spread))
    out = a.copy() if fixed else shifted(a, w + 2 * e, h + 2 * e, -e, -e)
    sizes = [e]
    for _ in range(3):
        sizes.append((int(round(speed)) + 50) * sizes[-1] // 100)
    for size in sizes:
        out = add_layer(out, centred(out, blur(light, size, 0.0, 1 if fixed else 0)))
    return out, sizes


def box_sum(a, radius, axis, grow, inverse=False):
    """Sums over 2 radius + 1 taps: centred, or growing the axis by 2 radius; 0 (or 1 when inverse) outside."""
    pad = [(0, 0)] * a.ndim
    pad[axis] = (2 * radius, 2 * radius) if grow else (radius, radius)
    padded = np.pad(a, pad, constant_values=1.0 if inverse else 0.0)
    length = a.shape[axis] + (2 * radius if grow else 0)
    out = np.zeros(a.shape[:axis] + (length,) + a.shape[axis + 1:])
    for k in range(2 * radius + 1):
        out += np.take(padded, range(k, k + length), axis=axis)
    return out


def light_filter(a, strength, spread, ratio, backlight, rgb):
    s = f32(strength / 100)
    q = f32(ratio / 100)
    e = int(round(spread))
    if q > 0:
        inner, outer = (f32(1) - q) * s, s
    elif q < 0:
        inner, outer = s, (f32(1) + q) * s
    else:
        inner = outer = s
    colour = np.array(list(rgb) + [1.0])
    taps = 2 * e + 1
    out = a.copy()
    if inner > 0:
        alpha = 1.0 - a[..., 3] if backlight else a[..., 3]
        column = box_sum(alpha, e, 0, False, backlight) / taps
        weight = inner if backlight else inner / f32(2)
        lit = box_sum(column[..., None] * colour, e, 1, False) * (weight / taps)
        out[..., :3] += lit[..., :3] * out[..., 3:4]
    if outer > 0:
        tall = box_sum(out[..., 3], e, 0, True) / taps
        wide = box_sum(tall[..., None] * colour, e, 1, True) * (outer / taps)
        out = over(wide, shifted(out, wide.shape[1], wide.shape[0], -e, -e))
    return out


def flash(a, strength, x, y, mode, rgb, fixed):
    h, w = a.shape[:2]
    out, extra = radial(a, 75.0, x, y, fixed)
    shift = extra[1:]
    fh, fw = out.shape[:2]

    def place(size, grown, moved):
        v = float(f32(size - grown) / f32(2) - f32(moved))
        return int(math.copysign(math.floor(abs(v) + 0.5), v))

    px, py = place(w, fw, shift[0]), place(h, fh, shift[1])
    out = tint(out, rgb)
    s = f32(strength / 100)
    if s < 1:
        out = out * float(s)
    if mode in (0, 1):
        picture = shifted(a, fw, fh, px, py)
        out = add_image(out, picture) if mode == 0 else over(out, picture)
    return out, shift


def diffusion(a, strength, spread, fixed):
    h, w = a.shape[:2]
    e = int(round(spread))
    blurred = blur(a, e, 0.0, 1 if fixed else 0)
    bh, bw = blurred.shape[:2]
    out = shifted(a, bw, bh, -((bw - w) // 2), -((bh - h) // 2))
    frame = shifted(a, bw, bh, toward_zero_half(w, bw), toward_zero_half(h, bh))
    level = float(f32(strength / 100))
    combined = np.empty(blurred.shape)
    combined[..., :3] = level * np.maximum(blurred[..., :3], frame[..., :3] * blurred[..., 3:4])
    combined[..., 3] = level * blurred[..., 3]
    return over(out, combined)


def main():
    src, dst, width, height, kind = sys.argv[1:6]
    v = [float(t) for t in sys.argv[6:]]
    a = np.fromfile(src, dtype=np.float32).reshape(int(height), int(width), 4).astype(np.float64)
    extra = []
    if kind == 'glow':
        out = glow(a, v[0], v[1], v[2], v[3], v[4], v[5], int(v[6]), v[7:10], v[10] != 0, v[11] != 0)
    elif kind == 'bloom':
        out, extra = bloom(a, v[0], v[1], v[2], v[3], v[4:7], v[7] != 0)
    elif kind == 'light':
        out = light_filter(a, v[0], v[1], v[2], v[3] != 0, v[4:7])
    elif kind == 'flash':
        out, extra = flash(a, v[0], v[1], v[2], int(v[3]), v[4:7], v[7] != 0)
    else:
        out = diffusion(a, v[0], v[1], v[2] != 0)
    out.astype(np.float32).tofile(dst)
    print(out.shape[1], out.shape[0], *extra)


if __name__ == '__main__':
    main()
