#!/usr/bin/env python3
"""Reference of the render context's transforms, in double precision.

Row vectors (v' = v M), a M b applies a first, left-handed; quaternions
(x, y, z, w). Reads one case a line from stdin, writes the result's numbers
a line to stdout.
"""
import math
import sys


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def ident():
    return [[1.0 if i == j else 0.0 for j in range(4)] for i in range(4)]


def translate(x, y, z):
    m = ident()
    m[3][0], m[3][1], m[3][2] = x, y, z
    return m


def scale(x, y, z):
    m = ident()
    m[0][0], m[1][1], m[2][2] = x, y, z
    return m


def about(axis, degrees):
    half = math.radians(degrees) / 2.0
    s = math.sin(half)
    return [axis[0] * s, axis[1] * s, axis[2] * s, math.cos(half)]


def hamilton(p, q):
    """p q as a product of quaternions."""
    px, py, pz, pw = p
    qx, qy, qz, qw = q
    return [pw * qx + px * qw + py * qz - pz * qy,
            pw * qy - px * qz + py * qw + pz * qx,
            pw * qz + px * qy - py * qx + pz * qw,
            pw * qw - px * qx - py * qy - pz * qz]


def then(q1, q2):
    """Rotation q1 followed by q2."""
    return hamilton(q2, q1)


def rotation_quaternion(rx, ry, rz):
    qx = about((1, 0, 0), rx)
    qy = about((0, 1, 0), ry)
    qz = about((0, 0, 1), rz)
    return then(then(qz, qy), qx)


def matrix_of(q):
    x, y, z, w = q
    m = ident()
    m[0][0:3] = [1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)]
    m[1][0:3] = [2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)]
    m[2][0:3] = [2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)]
    return m


def local(v):
    p, r, s, c = v[0:3], v[3:6], v[6:9], v[9:12]
    m = mul(translate(-c[0], -c[1], -c[2]), scale(*s))
    m = mul(m, matrix_of(rotation_quaternion(*r)))
    return mul(m, translate(*p))


def group_local(v):
    """A group control's x, y, z, rotations x, y, z and zoom: turned about z, y, x, scaled, moved."""
    m = mul(matrix_of(about((0, 0, 1), v[5])), matrix_of(about((0, 1, 0), v[4])))
    m = mul(m, matrix_of(about((1, 0, 0), v[3])))
    s = v[6] / 100.0
    return mul(mul(m, scale(s, s, s)), translate(v[0], v[1], v[2]))


def screen(x, y, w, h):
    p = [[2048.0 / w, 0, 0, 0], [0, -2048.0 / h, 0, 0], [0, 0, 0, 1], [0, 0, 51.2, 0]]
    return mul(mul(translate(-x, -y, 1024.0), p), translate(2 * x / w, -2 * y / h, 0))


def transform(v, m):
    return [sum(v[k] * m[k][j] for k in range(4)) for j in range(4)]


def inverse(m):
    a = [row[:] + [1.0 if i == j else 0.0 for j in range(4)] for i, row in enumerate(m)]
    for col in range(4):
        pivot = max(range(col, 4), key=lambda r: abs(a[r][col]))
        a[col], a[pivot] = a[pivot], a[col]
        div = a[col][col]
        a[col] = [v / div for v in a[col]]
        for r in range(4):
            if r != col:
                f = a[r][col]
                a[r] = [v - f * w for v, w in zip(a[r], a[col])]
    return [row[4:] for row in a]


def normalize(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def look_to(eye, direction, up):
    r2 = normalize(direction)
    r0 = normalize(cross(up, r2))
    r1 = cross(r2, r0)
    m = ident()
    for i in range(3):
        m[i][0], m[i][1], m[i][2] = r0[i], r1[i], r2[i]
    m[3][0:3] = [-sum(r[i] * eye[i] for i in range(3)) for r in (r0, r1, r2)]
    return m


def quaternion_from(m):
    """The unit quaternion of a rotation matrix, sign with w >= 0."""
    trace = m[0][0] + m[1][1] + m[2][2]
    if trace > 0:
        s = math.sqrt(trace + 1.0) * 2
        q = [(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, s / 4]
    elif m[0][0] > m[1][1] and m[0][0] > m[2][2]:
        s = math.sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2
        q = [s / 4, (m[0][1] + m[1][0]) / s, (m[2][0] + m[0][2]) / s, (m[1][2] - m[2][1]) / s]
    elif m[1][1] > m[2][2]:
        s = math.sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2
        q = [(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s]
    else:
        s = math.sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2
        q = [(m[2][0] + m[0][2]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[0][1] - m[1][0]) / s]
    return [-c for c in q] if q[3] < 0 else q


def square(values):
    return [values[i * 4:i * 4 + 4] for i in range(4)]


def flat(m):
    return [v for row in m for v in row]


def answer(words):
    kind, v = words[0], [float(w) for w in words[1:]]
    if kind == "quaternion":
        return rotation_quaternion(*v)
    if kind == "local":
        return flat(local(v))
    if kind == "screen":
        return flat(screen(*v))
    if kind == "place":
        # View (12 numbers), target size, then a point.
        m = mul(local(v[0:12]), screen(v[0], v[1], v[12], v[13]))
        return transform(v[14:18], m)
    if kind == "inverse":
        return flat(inverse(square(v)))
    if kind == "lookto":
        return flat(look_to(v[0:3], v[3:6], v[6:9]))
    if kind == "fromrotation":
        return quaternion_from(square(v))
    if kind == "lightview":
        # Camera eye, light offset, extent, depth.
        eye, offset, extent, depth = v[0:3], v[3:6], v[6], v[7]
        look = look_to([e + o for e, o in zip(eye, offset)], [-o for o in offset], [0, 1, 0])
        projection = [[2 / extent, 0, 0, 0], [0, -2 / extent, 0, 0], [0, 0, 1 / depth, 0], [0, 0, 0.5, 1]]
        return flat(mul(look, projection))
    if kind == "group":
        # Groups from the outermost in (7 numbers each), then the frame size: the
        # innermost group's matrix and the view matrix of the outermost.
        sizes, groups = v[-2:], [v[i:i + 7] for i in range(0, len(v) - 2, 7)]
        m = ident()
        for g in groups:
            m = mul(group_local(g), m)
        return flat(m) + flat(screen(groups[0][0], groups[0][1], sizes[0], sizes[1]))
    if kind == "camera":
        # Eye, target, tilt (degrees), focal length, frame size: the camera matrix
        # (view, tilt, projection) and the four corner rays towards the eye.
        eye, target, tilt, f, w, h = v[0:3], list(v[3:6]), v[6], v[7], v[8], v[9]
        if target == eye:
            target[2] += 1
        t = math.radians(tilt)
        roll = ident()
        roll[0][0], roll[0][1], roll[1][0], roll[1][1] = math.cos(t), math.sin(t), -math.sin(t), math.cos(t)
        view = mul(look_to(eye, [a - b for a, b in zip(target, eye)], [0, 1, 0]), roll)
        projection = [[2 * f / w, 0, 0, 0], [0, -2 * f / h, 0, 0], [0, 0, 0, 1], [0, 0, f / 20, 0]]
        back = inverse(view)
        origin = transform([0, 0, 0, 1], back)
        rays = []
        for x, y in ((-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)):
            c = transform([x, y, f, 1], back)
            rays += normalize([o - p for o, p in zip(origin[0:3], c[0:3])])
        return flat(mul(view, projection)) + rays
    if kind == "transform":
        return transform(v[0:4], square(v[4:20]))
    raise ValueError(kind)


if __name__ == "__main__":
    for line in sys.stdin:
        if line.strip():
            print(" ".join("%.9g" % x for x in answer(line.split())))
