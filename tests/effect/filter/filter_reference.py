#!/usr/bin/python3
"""References of the processing filters: filter_reference.py IN OUT WIDTH HEIGHT KIND ARGUMENTS...

IN and OUT hold float32 RGBA rows from the top, premultiplied. Prints the output width and height.
  mosaic SIZE TILE        the cell means on the centred grid; TILE 1 adds the rims
  sharpen RANGE STRENGTH  the unsharp mask against blur_reference.py's blur with repeated edges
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
    else:
        raise SystemExit('unknown kind ' + kind)
    out.astype(np.float32).tofile(dst)
    print(out.shape[1], out.shape[0])


main()
