#!/usr/bin/python3
"""The frame that pictures drawn as objects make, for the end-to-end checks.

  draw_reference.py OUT WIDTH HEIGHT RRGGBB [-g X Y Z RX RY RZ ZOOM]... [-p PICTURE X Y Z ALPHA]...

Each -p draws PICTURE (any file ImageMagick reads) as an object at (X, Y, Z) with that alpha,
through every group given before it: the first -g is the outermost, so a member's matrix is
its own x the innermost group's x ... x the outermost's, then the outermost group's view (the
screen with the object's own position as the centre when there is no group). The picture is
sampled bilinearly at each pixel's centre with a transparent border, premultiplied, and laid
"over" the frame, which starts as the colour RRGGBB. OUT is a PAM of the frame (RGBA, 8 bits).
"""
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "render"))
from transform_reference import group_local, local, mul, screen  # noqa: E402


def read_picture(path):
    """Premultiplied RGBA floats, rows from the top."""
    data = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True).stdout
    width, height = (int(v) for v in size.split())
    rgba = np.frombuffer(data, np.uint8).reshape(height, width, 4).astype(np.float64) / 255.0
    rgba[..., :3] *= rgba[..., 3:4]
    return rgba


def sample(picture, u, v):
    """Bilinear samples at texel coordinates (texel i's centre at i + 0.5), transparent outside."""
    height, width = picture.shape[:2]
    s, t = u - 0.5, v - 0.5
    i, j = np.floor(s).astype(np.int64), np.floor(t).astype(np.int64)
    fs, ft = (s - i)[..., None], (t - j)[..., None]

    def texel(x, y):
        inside = (x >= 0) & (x < width) & (y >= 0) & (y < height)
        values = picture[np.clip(y, 0, height - 1), np.clip(x, 0, width - 1)]
        return values * inside[..., None]

    return ((texel(i, j) * (1 - fs) + texel(i + 1, j) * fs) * (1 - ft) +
            (texel(i, j + 1) * (1 - fs) + texel(i + 1, j + 1) * fs) * ft)


def draw(frame, picture, matrix, alpha):
    """The picture's quad under the row-vector matrix (object plane z = 0 to clip space)."""
    fh, fw = frame.shape[:2]
    m = np.array(matrix)
    # [a b 1] -> [sx w, sy w, w]: the rows of a, b and 1 of the matrix, clip space to pixels.
    rows = m[[0, 1, 3]]
    k = np.stack([(rows[:, 0] + rows[:, 3]) * fw / 2, (rows[:, 3] - rows[:, 1]) * fh / 2, rows[:, 3]], axis=1)
    inverse = np.linalg.inv(k)
    ys, xs = np.mgrid[0:fh, 0:fw] + 0.5
    points = np.stack([xs, ys, np.ones_like(xs)], axis=-1) @ inverse
    a, b = points[..., 0] / points[..., 2], points[..., 1] / points[..., 2]
    w = np.stack([a, b, np.ones_like(a)], axis=-1) @ rows[:, 3]
    height, width = picture.shape[:2]
    u, v = a + width / 2, b + height / 2
    inside = (w > 0) & (u > 0) & (u < width) & (v > 0) & (v < height)
    source = sample(picture, u, v) * alpha * inside[..., None]
    frame[:] = source + frame * (1 - source[..., 3:4])


def main(argv):
    out, fw, fh, colour = argv[1], int(argv[2]), int(argv[3]), argv[4]
    frame = np.zeros((fh, fw, 4))
    frame[:] = [int(colour[i:i + 2], 16) / 255.0 for i in (0, 2, 4)] + [1.0]
    groups = []
    at = 5
    while at < len(argv):
        if argv[at] == "-g":
            groups.append([float(v) for v in argv[at + 1:at + 8]])
            at += 8
            continue
        picture = read_picture(argv[at + 1])
        x, y, z, alpha = (float(v) for v in argv[at + 2:at + 6])
        at += 6
        m = local([x, y, z, 0, 0, 0, 1, 1, 1, 0, 0, 0])
        for group in reversed(groups):
            m = mul(m, group_local(group))
        centre = groups[0][0:2] if groups else [x, y]
        draw(frame, picture, mul(m, screen(centre[0], centre[1], fw, fh)), alpha)
    straight = frame.copy()
    covered = frame[..., 3] > 0
    straight[covered, :3] /= frame[covered, 3:4]
    with open(out, "wb") as f:
        f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (fw, fh))
        f.write(np.clip(np.round(straight * 255), 0, 255).astype(np.uint8).tobytes())


if __name__ == "__main__":
    main(sys.argv)
