"""Reads what the end-to-end checks compare: a screenshot taken with
`import ... ppm:FILE` and the shipped style settings."""

import configparser


def read_ppm(path):
    """(width, height, pixel) of a binary PPM; pixel(x, y) is an (r, g, b) tuple."""
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height, pixels = int(fields[1]), int(fields[2]), data[pos + 1:]

    def pixel(x, y):
        start = (y * width + x) * 3
        return tuple(pixels[start:start + 3])

    return width, height, pixel


def read_style(path):
    """(colour, layout): colour(key) is the "Color" value as (r, g, b), layout(key) the "Layout" integer."""
    style = configparser.ConfigParser(interpolation=None, strict=False)
    style.optionxform = str
    style.read(path, encoding="utf-8")

    def colour(key):
        text = style.get("Color", key)
        return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))

    def layout(key):
        return int(style.get("Layout", key))

    return colour, layout
