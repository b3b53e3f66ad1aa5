#!/usr/bin/python3
"""References of the processing filters: filter_reference.py IN OUT WIDTH HEIGHT KIND ARGUMENTS...

IN and OUT hold float32 RGBA rows from the top, premultiplied. Prints the output width and height.
  mosaic SIZE TILE        the cell means on the centred grid; TILE 1 adds the rims
  sharpen RANGE STRENGTH  the unsharp mask against blur_reference.py's blur with repeated edges
  noise STRENGTH RANGE THRESHOLD
                          the noise reduction over the (2 RANGE + 1)^2 square, 0 outside
"""
import sys

import numpy as np

from blur_reference import blur


def mosaic(a, size, tile):
    height, width = a.shape[:2]
    ox = (width % (2 * size)) // 2
    oy = (height % (2 * size)) // 2
    # Cell j covers j size + o - size .. j size + o - 1; outside the picture the edge repeats.
    columns = [np.clip(np.arange(size) + j * size + ox - size, 0, width - 1) for j in range(width // size + 2)]
    rows = [np.clip(np.arange(size) + j * size + oy - size, 0, height - 1) for j in range(height // size + 2)]
    small = np.array([[a[r][:, c].mean(axis=(0, 1)) for c in columns] for r in rows])
    # Pixel x lies in cell (x + size - o) // size: its centre moved by size - o, truncated.
    cx = (np.arange(width) + size - ox) // size
    cy = (np.arange(height) + size - oy) // size
    out = small[cy][:, cx].copy()
    if tile:
        last = ((np.arange(height) + 1 + size - oy) // size != cy)[:, None] | \
               ((np.arange(width) + 1 + size - ox) // size != cx)[None, :]
        first = ((np.arange(height) - 1 + size - oy) // size != cy)[:, None] | \
                ((np.arange(width) - 1 + size - ox) // size != cx)[None, :]
        out[..., :3] *= np.where(last, 0.75, np.where(first, 1.25, 1.0))[..., None]
    return out


def sharpen(a, radius, strength):
    b = blur(a, radius, 0.0, 2)
    level = float(np.float32(strength / 100.0))
    out = a.copy()
    out[..., :3] = np.minimum(np.maximum(a[..., :3] + (a[..., :3] - b[..., :3]) * level, 0.0), a[..., 3:])
    return out


def noise(a, strength, radius, threshold):
    height, width = a.shape[:2]
    side = np.float32(2 * radius + 1)
    level = float(np.float32(np.float32(strength * 0.01) / (side * side)))
    limit = float(np.float32(threshold) / np.float32(512))
    padded = np.pad(a, ((radius, radius), (radius, radius), (0, 0)))
    total = np.zeros(a.shape[:2] + (3,))
    for y in range(2 * radius + 1):
        for x in range(2 * radius + 1):
            n = padded[y:y + height, x:x + width]
            d = n[..., :3] - a[..., :3]
            m = np.abs(d)
            v = np.maximum(m - np.maximum(2.0 * (m - limit), 0.0), 0.0)
            v = np.minimum(v, np.minimum(a[..., 3:], n[..., 3:]))
            total += np.sign(d) * v
    out = a.copy()
    out[..., :3] += total * level
    keep = a[..., 3] < 0.001
    out[keep] = a[keep]
    return out


def read(path, width, height):
    return np.fromfile(path, dtype=np.float32).reshape(int(height), int(width), 4).astype(np.float64)


def main():
    src, dst, width, height, kind = sys.argv[1:6]
    arguments = sys.argv[6:]
    a = read(src, width, height)
    if kind == 'mosaic':
        out = mosaic(a, int(arguments[0]), arguments[1] == '1')
    elif kind == 'sharpen':
        out = sharpen(a, int(arguments[0]), float(arguments[1]))
    elif kind == 'noise':
        out = noise(a, float(arguments[0]), int(arguments[1]), float(arguments[2]))
    else:
        raise SystemExit('unknown kind ' + kind)
    out.astype(np.float32).tofile(dst)
    print(out.shape[1], out.shape[0])


main()
