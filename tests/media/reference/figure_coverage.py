#!/usr/bin/python3
"""Exact coverage of a figure: figure_coverage.py OUT WIDTH HEIGHT SHAPE X Y W H MODE STROKE

SHAPE is one of circle square triangle pentagon hexagon star heart diamond, mapped so that its
own box covers (X, Y, W, H). MODE: fill (even-odd), flat (flat caps, miter joins) or round
(round caps and joins) with the stroke width STROKE, centred on the outline. Each pixel is the
share of 16 x 16 samples inside; OUT gets float32 rows from the top.
"""
import math
import sys

import numpy as np


def polygon(n):
    pts = [(0.0, -1.0)]
    for k in range(1, n):
        a = math.radians(k * 360.0 / n)
        pts.append((math.sin(a), -math.cos(a)))
    return (-1.0, -1.0, 2.0, 2.0), [('M', pts[0])] + [('L', p) for p in pts[1:]]


def star():
    r = math.cos(math.radians(72)) / math.cos(math.radians(36))
    cmds = []
    for k in range(5):
        t = math.radians(72 * k)
        cmds.append(('M' if k == 0 else 'L', (math.sin(t), -math.cos(t))))
        u = t + math.radians(36)
        cmds.append(('L', (r * math.sin(u), -r * math.cos(u))))
    return (-1.0, -1.0, 2.0, 2.0), cmds


OUTLINES = {
    'circle': ((0, 0, 1, 1), [('M', (1, 0.5)), ('A', (0.5, 0.5, True, (0, 0.5))), ('A', (0.5, 0.5, True, (1, 0.5)))]),
    'square': ((0, 0, 1, 1), [('M', (0, 0)), ('L', (1, 0)), ('L', (1, 1)), ('L', (0, 1))]),
    'triangle': polygon(3),
    'pentagon': polygon(5),
    'hexagon': polygon(6),
    'star': star(),
    'heart': ((0.09, 0.09, 0.82, 0.82), [('M', (0.1, 0.35)), ('A', (0.2, 0.2, False, (0.5, 0.3))),
                                         ('A', (0.2, 0.2, False, (0.9, 0.35))), ('Q', ((0.9, 0.5), (0.5, 0.9))),
                                         ('Q', ((0.1, 0.5), (0.1, 0.35)))]),
    'diamond': ((0, 0, 1, 1), [('M', (0.5, 0)), ('L', (1, 0.5)), ('L', (0.5, 1)), ('L', (0, 0.5))]),
}


def arc_points(p1, p2, rx, ry, large, steps=256):
    """Clockwise (y down) arc from p1 to p2, the endpoint parameterisation of SVG without rotation."""
    x1, y1 = p1
    x2, y2 = p2
    hx, hy = (x1 - x2) / 2, (y1 - y2) / 2
    lam = hx * hx / (rx * rx) + hy * hy / (ry * ry)
    if lam > 1:
        rx, ry = rx * math.sqrt(lam), ry * math.sqrt(lam)
    num = rx * rx * ry * ry - rx * rx * hy * hy - ry * ry * hx * hx
    den = rx * rx * hy * hy + ry * ry * hx * hx
    k = math.sqrt(max(0.0, num / den))
    if large:  # sweep is clockwise: the large arc takes the centre on the other side
        k = -k
    cx = k * rx * hy / ry + (x1 + x2) / 2
    cy = -k * ry * hx / rx + (y1 + y2) / 2
    t1 = math.atan2((y1 - cy) / ry, (x1 - cx) / rx)
    t2 = math.atan2((y2 - cy) / ry, (x2 - cx) / rx)
    d = (t2 - t1) % (2 * math.pi)
    if d == 0:
        d = 2 * math.pi
    return [(cx + rx * math.cos(t1 + d * i / steps), cy + ry * math.sin(t1 + d * i / steps)) for i in range(1, steps + 1)]


def flatten(shape, box):
    (bl, bt, bw, bh), cmds = OUTLINES[shape]
    x, y, w, h = box
    sx, sy = w / bw, h / bh
    m = lambda p: (p[0] * sx + x - bl * sx, p[1] * sy + y - bt * sy)
    pts = []
    for op, arg in cmds:
        if op in 'ML':
            pts.append(m(arg))
        elif op == 'A':
            rx, ry, large, end = arg
            pts += arc_points(pts[-1], m(end), rx * sx, ry * sy, large)
        else:
            c, e = m(arg[0]), m(arg[1])
            p0 = pts[-1]
            for i in range(1, 129):
                t = i / 128
                pts.append(((1 - t) ** 2 * p0[0] + 2 * t * (1 - t) * c[0] + t * t * e[0],
                            (1 - t) ** 2 * p0[1] + 2 * t * (1 - t) * c[1] + t * t * e[1]))
    clean = [pts[0]]
    for p in pts[1:]:
        if math.hypot(p[0] - clean[-1][0], p[1] - clean[-1][1]) > 1e-9:
            clean.append(p)
    if math.hypot(clean[0][0] - clean[-1][0], clean[0][1] - clean[-1][1]) <= 1e-9:
        clean.pop()
    return np.array(clean)


def samples(width, height):
    s = (np.arange(16) + 0.5) / 16
    xs = (np.arange(width)[:, None] + s[None, :]).ravel()
    ys = (np.arange(height)[:, None] + s[None, :]).ravel()
    return np.meshgrid(xs, ys)


def fill(poly, X, Y):
    """Even-odd crossings, each edge tested only on the sample rows it spans."""
    inside = np.zeros(X.shape, bool)
    rows = Y[:, 0]
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if y0 == y1:
            continue
        r0, r1 = np.searchsorted(rows, min(y0, y1)), np.searchsorted(rows, max(y0, y1))
        if r0 >= r1:
            continue
        y = rows[r0:r1, None]
        xi = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
        inside[r0:r1] ^= X[r0:r1] < xi
    return inside


def convex(points, X, Y, inside):
    """Marks the samples inside a convex polygon, tested only within its box."""
    pts = np.array(points)
    area = sum(pts[i, 0] * pts[(i + 1) % len(pts), 1] - pts[(i + 1) % len(pts), 0] * pts[i, 1] for i in range(len(pts)))
    if abs(area) < 1e-12:
        return
    if area < 0:
        pts = pts[::-1]
    c0 = max(0, int(np.floor((pts[:, 0].min() - 0.5 / 16) * 16)))
    c1 = min(X.shape[1], int(np.ceil((pts[:, 0].max() + 0.5 / 16) * 16)) + 1)
    r0 = max(0, int(np.floor((pts[:, 1].min() - 0.5 / 16) * 16)))
    r1 = min(X.shape[0], int(np.ceil((pts[:, 1].max() + 0.5 / 16) * 16)) + 1)
    if c0 >= c1 or r0 >= r1:
        return
    x = X[r0:r1, c0:c1]
    y = Y[r0:r1, c0:c1]
    ok = np.ones(x.shape, bool)
    for i in range(len(pts)):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
        ok &= (bx - ax) * (y - ay) - (by - ay) * (x - ax) >= 0
    inside[r0:r1, c0:c1] |= ok


def stroke(poly, width, rounded, X, Y):
    inside = np.zeros(X.shape, bool)
    h = width / 2
    n = len(poly)
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        d = (b - a) / np.linalg.norm(b - a)
        nrm = np.array([-d[1], d[0]]) * h
        convex([a + nrm, b + nrm, b - nrm, a - nrm], X, Y, inside)
    for i in range(n):
        prev, v, nxt = poly[i - 1], poly[i], poly[(i + 1) % n]
        if rounded:
            c0 = max(0, int((v[0] - h) * 16) - 1)
            c1 = min(X.shape[1], int((v[0] + h) * 16) + 2)
            r0 = max(0, int((v[1] - h) * 16) - 1)
            r1 = min(X.shape[0], int((v[1] + h) * 16) + 2)
            if c0 < c1 and r0 < r1:
                x = X[r0:r1, c0:c1]
                y = Y[r0:r1, c0:c1]
                inside[r0:r1, c0:c1] |= (x - v[0]) ** 2 + (y - v[1]) ** 2 <= h * h
            continue
        d1 = (v - prev) / np.linalg.norm(v - prev)
        d2 = (nxt - v) / np.linalg.norm(nxt - v)
        for side in (1, -1):
            n1 = np.array([-d1[1], d1[0]]) * h * side
            n2 = np.array([-d2[1], d2[0]]) * h * side
            det = d1[0] * d2[1] - d1[1] * d2[0]
            if abs(det) < 1e-12:
                continue
            # Where the two offset lines meet.
            p, q = v + n1, v + n2
            t = ((q[0] - p[0]) * d2[1] - (q[1] - p[1]) * d2[0]) / det
            miter = p + d1 * t
            if np.linalg.norm(miter - v) > 10 * h:
                convex([v, p, q], X, Y, inside)
            else:
                convex([v, p, miter, q], X, Y, inside)
    return inside


def main():
    out, width, height, shape = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    box = tuple(float(v) for v in sys.argv[5:9])
    mode, width_ = sys.argv[9], float(sys.argv[10])
    X, Y = samples(width, height)
    poly = flatten(shape, box)
    inside = fill(poly, X, Y) if mode == 'fill' else stroke(poly, width_, mode == 'round', X, Y)
    coverage = inside.reshape(height, 16, width, 16).mean(axis=(1, 3)).astype(np.float32)
    coverage.tofile(out)


main()
