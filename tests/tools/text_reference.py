#!/usr/bin/python3
"""Independent reading of the editor's text layout on fontTools tables.

  text_reference.py glyph FONT INDEX SIZE VERTICAL CODEPOINT...
      one line per code point: glyph index, then advance width, advance height,
      offset x, offset y, left, right, top and bottom bearings in pixels.
  text_reference.py layout FONT INDEX SIZE DECORATION VERTICAL ALIGN CHARSPACE LINESPACE SPEED TEXT
      "content W H", "over L T R B", "count N", "lines N", "time T", then "line LH ASC W MIN MAX" per line.
  text_reference.py render (the layout arguments) OUT [SCALEW SCALEH ROTATION DEPTH STRIKE]
      the drawn text (FreeType, unhinted, FT_Stroker borders) into OUT as a PAM; prints its size.
      The glyph transform and strike-through (0 or 1) are in force from the text's start.
  text_reference.py frame (the layout arguments) OUT FW FH AX AY RRGGBB
      that picture as an object's image on an FW x FH frame of colour RRGGBB, its box anchored at
      (AX, AY) from the box centre, sampled bilinearly: OUT as a PPM.
TEXT is given with \\n, \\r and \\uXXXX escapes.
"""
import math
import re
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import ControlBoundsPen

BORDER = [0, 0, 0, 0.15, 0.075, 0.225, 0.075]
SHADOW = [0, 1.0, 0.5, 0, 0, 0, 0]


class Face:
    def __init__(self, path, index):
        self.font = TTFont(path, fontNumber=index, lazy=True)
        f = self.font
        self.upem = f['head'].unitsPerEm
        os2 = f['OS/2']
        hhea = f['hhea']
        if os2.version >= 4 and os2.fsSelection & 0x80:
            self.ascent, self.descent, self.gap = os2.sTypoAscender, -os2.sTypoDescender, os2.sTypoLineGap
        else:
            self.ascent, self.descent, self.gap = os2.usWinAscent, os2.usWinDescent, hhea.lineGap
        self.strikePos = os2.yStrikeoutPosition
        self.strikeSize = os2.yStrikeoutSize
        # The horizontal font extents the shaping library falls back on.
        if os2.fsSelection & 0x80 and os2.sTypoAscender:
            self.hAscender, self.hDescender = os2.sTypoAscender, os2.sTypoDescender
        else:
            self.hAscender, self.hDescender = hhea.ascent, hhea.descent
        self.cmap = f.getBestCmap()
        self.order = f.getGlyphOrder()
        self.glyphs = f.getGlyphSet()
        self.vert = self._vertical_map()

    def _vertical_map(self):
        if 'GSUB' not in self.font:
            return []
        table = self.font['GSUB'].table
        scripts = table.ScriptList.ScriptRecord
        if not scripts:
            return []
        chosen = next((s for s in scripts if s.ScriptTag == 'DFLT'), scripts[0])
        langsys = chosen.Script.DefaultLangSys
        if langsys is None:
            return []
        features = table.FeatureList.FeatureRecord
        for tag in ('vert', 'vrt2'):
            for i in langsys.FeatureIndex:
                if features[i].FeatureTag == tag:
                    maps = []
                    for li in features[i].Feature.LookupListIndex:
                        lookup = table.LookupList.Lookup[li]
                        mapping = {}
                        for st in lookup.SubTable:
                            if lookup.LookupType == 7:
                                st = st.ExtSubTable
                            if hasattr(st, 'mapping'):
                                for k, v in st.mapping.items():
                                    mapping.setdefault(k, v)
                            elif hasattr(st, 'alternates'):
                                for k, v in st.alternates.items():
                                    mapping.setdefault(k, v[0])
                        maps.append(mapping)
                    return maps
        return []

    def glyph_name(self, cp):
        return self.cmap.get(cp, self.order[0])

    def vertical_name(self, name):
        for mapping in self.vert:
            if name in mapping:
                return mapping[name]
        return name

    def extents(self, name):
        if 'glyf' in self.font:
            g = self.font['glyf'][name]
            if not hasattr(g, 'xMin') or g.numberOfContours == 0:
                return 0, 0, 0, 0
            lsb = self.font['hmtx'][name][1]
            return lsb, g.yMin, lsb + (g.xMax - g.xMin), g.yMax
        pen = ControlBoundsPen(self.glyphs)
        self.glyphs[name].draw(pen)
        if pen.bounds is None:
            return 0, 0, 0, 0
        x0, y0, x1, y1 = pen.bounds
        if x0 >= x1:
            x0 = x1 = 0
        if y0 >= y1:
            y0 = y1 = 0
        return round(x0), round(y0), round(x1), round(y1)

    def design(self, name):
        """(lsb, advance width, rsb, tsb, advance height, bsb, vertical origin y)"""
        aw = self.font['hmtx'][name][0]
        xmin, ymin, xmax, ymax = self.extents(name)
        if 'vmtx' in self.font:
            ah = self.font['vmtx'][name][0]
        else:
            ah = self.hAscender - self.hDescender
        if 'VORG' in self.font:
            vorg = self.font['VORG']
            oy = vorg.VOriginRecords.get(name, vorg.defaultVertOriginY)
        elif 'vmtx' in self.font:
            oy = self.font['vmtx'][name][1] + ymax
        elif 'glyf' in self.font:
            # No vertical metrics: the outline is centred in the font's height.
            oy = ymax + (((self.hAscender - self.hDescender) - (ymax - ymin)) >> 1)
        else:
            oy = self.hAscender
        return xmin, aw, aw - xmax, oy - ymax, ah, ah - oy + ymin, oy


class FontAt:
    def __init__(self, face, size, vertical, strike=False):
        self.face = face
        self.size = size
        self.scale = size / face.upem
        if vertical:
            self.baseline, self.lineHeight = size * 0.5, size
        else:
            self.baseline = face.ascent * self.scale
            self.lineHeight = (face.ascent + face.descent + face.gap) * self.scale
        self.strikeThickness = face.strikeSize * self.scale if strike else 0.0
        self.strikePosition = face.strikePos * self.scale

    def glyph(self, cp, vertical):
        name = self.face.glyph_name(cp)
        if vertical:
            name = self.face.vertical_name(name)
        lsb, aw, rsb, tsb, ah, bsb, oy = self.face.design(name)
        s = self.scale
        g = dict(index=self.face.font.getGlyphID(name), aw=aw * s, ah=ah * s, lsb=lsb * s, rsb=rsb * s,
                 tsb=tsb * s, bsb=bsb * s, ox=0.0, oy=0.0)
        if vertical:
            g['ox'] = -g['aw'] / 2
            g['oy'] = oy * s
        return g


def code_points(text):
    units = text.encode('utf-16-le')
    units = [int.from_bytes(units[i:i + 2], 'little') for i in range(0, len(units), 2)]
    i = 0
    while i < len(units):
        u = units[i]
        if 0xD800 <= u < 0xDC00 and i + 1 < len(units) and 0xDC00 <= units[i + 1] < 0xE000:
            yield (u - 0xD800) * 1024 + (units[i + 1] - 0xDC00) + 0x10000
            i += 2
        else:
            yield u
            i += 1


# The inline tags, matched as the editor matches them (ECMAScript; its "." takes neither a line
# feed nor a carriage return). The reference follows the tags that move glyphs: size (without a
# font name), spacing, speed, wait, position (horizontal), comment; colours are checked and
# change nothing here.
TAGS = {
    '#': re.compile(r'#([^,>]*)?(?:,([^,>]*))?>'),
    's': re.compile(r's([*+-]?[0-9.]+)?(?:,([^,>]*))?(?:,([BIS]*))?(?:,([0-9.]+))?>'),
    'p': re.compile(r'p([+-]?[0-9.]+)?(?:,([+-]?[0-9.]+))?(?:,([+-]?[0-9.]+))?>'),
    'g': re.compile(r'g(w|h)([+-]?[0-9.]+)?>'),
    'r': re.compile(r'r([0-9.]+)?>'),
    'w': re.compile(r'w([*]?[0-9.]+)>'),
    '/': re.compile(r'//(?:(?!<//)([^\n\r]|\n))*?//>'),
}
HEX = re.compile(r'[0-9a-fA-F]{6}$')


def number(text):
    """The longest decimal prefix, as the editor's conversion reads it."""
    m = re.match(r'[+-]?(\d+\.?\d*|\.\d+)', text)
    if not m:
        raise ValueError(text)
    return float(m.group(0))


def read_tags(text, base, charSpacing0, lineSpacing0, speed0):
    cps = list(code_points(text))
    s = ''.join(chr(c) if c < 0xD800 or c > 0xDFFF else '\ufffd' for c in cps)
    size = base
    waited = 0
    i = 0
    while i < len(cps):
        cp = cps[i]
        if cp == 0x3C and i + 1 < len(cps) and chr(cps[i + 1]) in TAGS:
            kind = chr(cps[i + 1])
            m = TAGS[kind].match(s, i + 1)
            state = None
            try:
                if m and kind == '#':
                    if all(g is None or g == '' or HEX.match(g) for g in m.groups()):
                        state = {}
                elif m and kind == 's':
                    g = m.group(1)
                    if g is None:
                        size = base
                    elif g[0] == '*':
                        size = size * number(g[1:])
                    elif g[0] in '+-':
                        size = size + number(g)
                    else:
                        size = number(g)
                    size = min(max(size, 1.0), 1000.0)
                    state = {'size': size}
                elif m and kind == 'p':
                    groups = m.groups()
                    if all(g is None for g in groups):
                        state = {'move': None}
                    else:
                        state = {'move': [None if g is None else (number(g), g[0] in '+-') for g in groups[:2]]}
                elif m and kind == 'g':
                    v = number(m.group(2)) if m.group(2) is not None else None
                    key = 'charSpacing' if m.group(1) == 'w' else 'lineSpacing'
                    state = {key: v if v is not None else (charSpacing0 if key == 'charSpacing' else lineSpacing0)}
                elif m and kind == 'r':
                    speed = number(m.group(1)) if m.group(1) is not None else speed0
                    state = {'perChar': 1.0 / speed if speed > 0 else 0.0}
                elif m and kind == 'w':
                    g = m.group(1)
                    if g[0] == '*':
                        state = {'wait': waited * number(g[1:])}
                        waited = 0
                    else:
                        state = {'wait': number(g)}
                elif m and kind == '/':
                    state = {}
            except ValueError:
                state = None
            if state is not None:
                yield state
                i = m.end()
                continue
        if cp >= 0x20:
            waited += 1
        yield cp
        i += 1


def layout(face, size, decoration, vertical, align, charSpacing, lineSpacing, speed, text):
    font = FontAt(face, min(max(size, 1.0), 1000.0), vertical)
    border = max(font.size * BORDER[decoration], 0.0)
    shadow = font.size * 0.05 if SHADOW[decoration] > 0 else 0.0
    inner = border / 2 + 1
    outer = inner + shadow
    perChar = 1.0 / speed if speed > 0 else 0.0

    # Lines split at line feeds; other control units are skipped. Inline tags become state
    # entries (dicts) between the characters.
    lines_text = [[]]
    for item in read_tags(text, size, charSpacing, lineSpacing, speed):
        if item == 0x0A:
            lines_text.append([])
        elif isinstance(item, dict) or item >= 0x20:
            lines_text[-1].append(item)

    records = []
    placed = []  # per line: (along position, glyph)
    crossMin = crossMax = 0.0
    contentW = contentH = 0.0
    count = 0
    t = 0.0
    penX = penY = 0.0
    for chars in lines_text:
        # Along the line the pen starts at 0; across it stays.
        along = 0.0
        lineH = lineA = 0.0
        lo = hi = 0.0
        first = True
        placed.append([])
        # The relative sums start again with every line; the pen itself stays where it was moved.
        relative = [0.0, 0.0]
        for cp in chars:
            if isinstance(cp, dict):
                if 'size' in cp:
                    font = FontAt(face, cp['size'], vertical)
                    border = max(font.size * BORDER[decoration], 0.0)
                    shadow = font.size * 0.05 if SHADOW[decoration] > 0 else 0.0
                    inner = border / 2 + 1
                    outer = inner + shadow
                charSpacing = cp.get('charSpacing', charSpacing)
                lineSpacing = cp.get('lineSpacing', lineSpacing)
                perChar = cp.get('perChar', perChar)
                if 'wait' in cp:
                    t += cp['wait']
                if 'move' in cp and not vertical:
                    # (x, y) pairs of (value, relative) or None; None alone moves back.
                    if cp['move'] is None:
                        along -= relative[0]
                        penY -= relative[1]
                        relative = [0.0, 0.0]
                    else:
                        for axis, value in enumerate(cp['move']):
                            if value is None:
                                continue
                            v, rel = value
                            if axis == 0:
                                along = along + v if rel else v
                            else:
                                penY = penY + v if rel else v
                            relative[axis] = relative[axis] + v if rel else 0.0
                continue
            if not first:
                along += charSpacing
            g = font.glyph(cp, vertical)
            placed[-1].append((along, g))
            if not vertical:
                lo = min(lo, along + g['lsb'] - inner)
                hi = max(hi, along + g['aw'] - g['rsb'] + outer)
                crossMin = min(crossMin, penY + g['tsb'] - inner)
                crossMax = max(crossMax, penY + font.lineHeight - g['bsb'] + outer)
                along += g['aw']
            else:
                lo = min(lo, along + g['tsb'] - inner)
                hi = max(hi, along + g['ah'] - g['bsb'] + outer)
                crossMin = min(crossMin, penX - font.lineHeight + g['lsb'] - inner)
                crossMax = max(crossMax, penX - g['rsb'] + outer)
                along += g['ah']
            if font.lineHeight > lineH:
                lineH, lineA = font.lineHeight, font.baseline
            first = False
            t += perChar
            count += 1
        if lineH <= 0:
            lineH, lineA = font.lineHeight, font.baseline
        records.append((lineH, lineA, along, lo, hi))
        if vertical:
            left = penX - lineH
            contentW = max(contentW, -left)
            contentH = max(contentH, along)
            penX = left - lineSpacing
        else:
            bottom = penY + lineH
            contentH = max(contentH, bottom)
            contentW = max(contentW, along)
            penY = bottom + lineSpacing

    L = T = R = B = 0.0
    alongSize = contentH if vertical else contentW
    before = after = 0.0
    for (_, _, w, lo, hi) in records:
        offset = (alongSize - w) * align
        if offset + lo < 0:
            before = max(before, -(offset + lo))
        if offset + hi > alongSize:
            after = max(after, offset + hi - alongSize)
    if vertical:
        T, B = before, after
        if crossMin < -contentW:
            L = -crossMin - contentW
        if crossMax > 0:
            R = crossMax
    else:
        L, R = before, after
        if crossMin < 0:
            T = -crossMin
        if crossMax > contentH:
            B = crossMax - contentH
    # Glyph origins in the drawn texture, lines placed by the drawing pass, with what the glyph
    # transform and the strike-through need: the transform's centre from the origin (the middle of
    # the glyph's parts cell), the line, the advances and the offsets from the pen.
    origins = []
    across = contentW if vertical else 0.0
    m = inner + outer
    for number, ((lineH, lineA, w, _, _), line) in enumerate(zip(records, placed)):
        offset = (alongSize - w) * align
        for pos, g in line:
            oL, oR, oT, oB = (max(-g[k], 0.0) for k in ('lsb', 'rsb', 'tsb', 'bsb'))
            a, b = oL + inner, oT + outer
            c = font.baseline - lineA
            if vertical:
                cellW = math.ceil(font.lineHeight + oL + oR + m)
                cellH = math.ceil(g['ah'] + oT + oB + m)
                a += c + lineH
                xoff, yoff = g['ox'] - lineA, g['oy']
                x, y = across + L + xoff, offset + pos + T + yoff
            else:
                cellW = math.ceil(g['aw'] + oL + oR + m)
                cellH = math.ceil(font.lineHeight + oT + oB + m)
                b += c
                xoff, yoff = 0.0, lineA
                x, y = offset + pos + L, across + T + yoff
            origins.append(dict(x=x, y=y, glyph=g['index'], cx=cellW / 2 - a - xoff, cy=cellH / 2 - b - yoff,
                                line=number, aw=g['aw'], ah=g['ah'], xoff=xoff, yoff=yoff, lineH=lineH))
        across += -(lineH + lineSpacing) if vertical else lineH + lineSpacing
    layout.font = font
    layout.vertical = vertical
    layout.origins = origins
    layout.box = (contentW + L + R, contentH + T + B)
    out = ['content %.6f %.6f' % (contentW, contentH), 'over %.6f %.6f %.6f %.6f' % (L, T, R, B),
           'count %d' % count, 'lines %d' % len(records), 'time %.6f' % t]
    out += ['line %.6f %.6f %.6f %.6f %.6f' % r for r in records]
    return out


TEXT_COLOR = (1.0, 1.0, 1.0, 1.0)
SHADOW_COLOR = (0.0, 0.0, 1.0, 1.0)


def render(path, index, size, decoration, origins, width, height, out, transform=(1.0, 1.0, 0.0, 0.0),
           strike=False):
    """The drawn text, unhinted, as premultiplied 8-bit RGBA (a PAM file): white text, blue
    shadow and border, each glyph's shadow, border and fill in that order; the glyph transform
    (width and height scale, rotation in degrees, depth) about each glyph's centre; with
    strike-through, one line a line of text drawn after its glyphs."""
    import freetype
    import numpy as np
    face = freetype.Face(path, index)
    face.set_char_size(int(round(size * 64)), 0, 72, 72)
    border = size * BORDER[decoration]
    shadow = size * 0.05 if SHADOW[decoration] > 0 else 0.0
    round_stroke = decoration != 6
    shadowColor = SHADOW_COLOR[:3] + (SHADOW_COLOR[3] * (SHADOW[decoration] if shadow > 0 else 1.0),)
    canvas = np.zeros((height, width, 4))

    def paint(coverage, left, top, color):
        """Source-over of a colour through a coverage block placed at (left, top)."""
        rows, cols = coverage.shape
        x0, y0 = max(left, 0), max(top, 0)
        x1, y1 = min(left + cols, width), min(top + rows, height)
        if x0 >= x1 or y0 >= y1:
            return
        a = coverage[y0 - top:y1 - top, x0 - left:x1 - left, None] * color[3]
        d = canvas[y0:y1, x0:x1]
        d[..., :3] = np.array(color[:3]) * a + d[..., :3] * (1 - a)
        d[..., 3:] = a + d[..., 3:] * (1 - a)

    sw, sh, rotation, depth = transform
    s = 1024.0 / max(depth + 1024.0, 51.2)
    angle = math.radians(rotation)
    m11, m12 = math.cos(angle) * s * sw, math.sin(angle) * s * sh
    m21, m22 = -math.sin(angle) * s * sw, math.cos(angle) * s * sh
    plain = transform == (1.0, 1.0, 0.0, 0.0)

    def layer(o, dx, dy, stroke, color):
        x, y = o['x'] + dx, o['y'] + dy
        ix, iy = math.floor(x), math.floor(y)
        fx, fy = x - ix, y - iy
        if plain:
            matrix, tx, ty = freetype.Matrix(0x10000, 0, 0, 0x10000), 0.0, 0.0
        else:
            # Row vectors, y down: p' = (p - c) M + c. FreeType's y points up.
            cx, cy = o['cx'], o['cy']
            tx, ty = cx - (cx * m11 + cy * m21), cy - (cx * m12 + cy * m22)
            matrix = freetype.Matrix(int(round(m11 * 0x10000)), int(round(-m21 * 0x10000)),
                                     int(round(-m12 * 0x10000)), int(round(m22 * 0x10000)))
        face.set_transform(matrix, freetype.FT_Vector(int(round((fx + tx) * 64)), int(round(-(fy + ty) * 64))))
        face.load_glyph(o['glyph'], freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP)
        g = face.glyph.get_glyph()
        if stroke:
            stroker = freetype.Stroker()
            if round_stroke:
                stroker.set(int(round(border / 2 * 64)), freetype.FT_STROKER_LINECAP_ROUND,
                            freetype.FT_STROKER_LINEJOIN_ROUND, 0)
            else:
                stroker.set(int(round(border / 2 * 64)), freetype.FT_STROKER_LINECAP_BUTT,
                            freetype.FT_STROKER_LINEJOIN_MITER, 10 * 0x10000)
            g.stroke(stroker, True)
        b = g.to_bitmap(freetype.FT_RENDER_MODE_NORMAL, freetype.FT_Vector(0, 0), True)
        bitmap = b.bitmap
        if bitmap.rows == 0 or bitmap.width == 0:
            return
        rows = np.array(bitmap.buffer, dtype=np.float64).reshape(bitmap.rows, bitmap.pitch)[:, :bitmap.width]
        paint(rows / 255.0, ix + b.left, iy - b.top, color)

    def line(p0, p1, w, color):
        """A stroked segment: round caps, or flat ones without the round stroke; 8 x 8 samples."""
        (x0, y0), (x1, y1) = p0, p1
        reach = w / 2 + 1
        left, top = math.floor(min(x0, x1) - reach), math.floor(min(y0, y1) - reach)
        right, bottom = math.ceil(max(x0, x1) + reach), math.ceil(max(y0, y1) + reach)
        n = 8
        xs = left + (np.arange((right - left) * n) + 0.5) / n
        ys = top + (np.arange((bottom - top) * n) + 0.5) / n
        X, Y = np.meshgrid(xs, ys)
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        t = ((X - x0) * dx + (Y - y0) * dy) / length2 if length2 > 0 else np.zeros_like(X)
        if round_stroke:
            tc = np.clip(t, 0, 1)
            inside = (X - x0 - tc * dx) ** 2 + (Y - y0 - tc * dy) ** 2 <= (w / 2) ** 2
        else:
            inside = (t >= 0) & (t <= 1) & ((X - x0 - t * dx) ** 2 + (Y - y0 - t * dy) ** 2 <= (w / 2) ** 2)
        coverage = inside.reshape(bottom - top, n, right - left, n).mean(axis=(1, 3))
        paint(coverage, left, top, color)

    font = layout.font
    runs = {}
    for o in origins:
        if shadow > 0:
            if border > 0:
                layer(o, shadow, shadow, True, shadowColor)
            layer(o, shadow, shadow, False, shadowColor)
        if border > 0:
            layer(o, 0, 0, True, TEXT_COLOR if shadow > 0 else shadowColor)
        layer(o, 0, 0, False, TEXT_COLOR)
        if strike:
            if layout.vertical:
                position = o['x'] - o['xoff'] - o['lineH'] / 2
                start = o['y'] - o['yoff']
                span = (start, start + o['ah'])
            else:
                position = o['y'] - font.strikePosition
                span = (o['x'], o['x'] + o['aw'])
            run = runs.setdefault(o['line'], [position, span[0], span[1]])
            run[1], run[2] = min(run[1], span[0]), max(run[2], span[1])
        last = o is origins[-1] or origins[origins.index(o) + 1]['line'] != o['line']
        if strike and last:
            position, start, end = runs[o['line']]
            thickness = font.face.strikeSize * font.scale
            start, end = start + border / 2, end - border / 2
            if layout.vertical:
                p0, p1 = (position, start), (position, end)
            else:
                p0, p1 = (start, position + thickness / 2), (end, position + thickness / 2)
            if shadow > 0:
                line((p0[0] + shadow, p0[1] + shadow), (p1[0] + shadow, p1[1] + shadow), thickness + border,
                     shadowColor)
            if border > 0:
                line(p0, p1, thickness + border, shadowColor)
            line(p0, p1, thickness, TEXT_COLOR)
    with open(out, 'wb') as f:
        f.write(b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (width, height))
        f.write(np.clip(np.round(canvas * 255), 0, 255).astype(np.uint8).tobytes())


def frame(picture, width, height, x0, y0, fw, fh, background, out):
    import numpy as np
    data = open(picture, 'rb').read()
    body = data[data.index(b'ENDHDR\n') + 7:]
    texels = np.frombuffer(body, np.uint8).reshape(height, width, 4).astype(np.float64) / 255.0

    def weights(count, origin, size):
        # Frame pixel X samples texel coordinate X - origin (texel centres at integers).
        m = np.zeros((count, size))
        for X in range(count):
            s = X - origin
            i = math.floor(s)
            f = s - i
            for j, w in ((i, 1 - f), (i + 1, f)):
                if 0 <= j < size:
                    m[X, j] += w
        return m

    import math
    wy = weights(fh, y0, height)
    wx = weights(fw, x0, width)
    placed = np.tensordot(np.tensordot(wy, texels, axes=(1, 0)), wx, axes=(1, 1)).transpose(0, 2, 1)
    out_rgb = placed[..., :3] + np.array(background) * (1 - placed[..., 3:4])
    with open(out, 'wb') as f:
        f.write(b'P6 %d %d 255\n' % (fw, fh))
        f.write(np.clip(np.round(out_rgb * 255), 0, 255).astype(np.uint8).tobytes())


def unescape(text):
    return text.encode('latin-1', 'backslashreplace').decode('unicode_escape') if '\\' in text else text


def main(argv):
    if argv[1] == 'glyph':
        face = Face(argv[2], int(argv[3]))
        font = FontAt(face, float(argv[4]), argv[5] == '1')
        for cp in argv[6:]:
            g = font.glyph(int(cp, 0), argv[5] == '1')
            print('%d %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f' % (
                g['index'], g['aw'], g['ah'], g['ox'], g['oy'], g['lsb'], g['rsb'], g['tsb'], g['bsb']))
    elif argv[1] == 'layout':
        face = Face(argv[2], int(argv[3]))
        text = argv[11].encode('utf-8', 'surrogatepass').decode('utf-8')
        text = text.replace('\\n', '\n').replace('\\r', '\r')
        print('\n'.join(layout(face, float(argv[4]), int(argv[5]), argv[6] == '1', float(argv[7]),
                               float(argv[8]), float(argv[9]), float(argv[10]), text)))
    elif argv[1] == 'render':
        face = Face(argv[2], int(argv[3]))
        text = argv[11].replace('\\n', '\n').replace('\\r', '\r')
        size, vertical = float(argv[4]), argv[6] == '1'
        layout(face, size, int(argv[5]), vertical, float(argv[7]), float(argv[8]), float(argv[9]), float(argv[10]),
               text)
        import math
        width, height = (math.ceil(v) for v in layout.box)
        extra = [float(v) for v in argv[13:18]] if len(argv) > 13 else [1, 1, 0, 0, 0]
        render(argv[2], int(argv[3]), size, int(argv[5]), layout.origins, width, height, argv[12],
               tuple(extra[:4]), bool(extra[4]))
        print('%d %d' % (width, height))
    elif argv[1] == 'frame':
        # The text picture placed as an object's image is: centred on the frame, moved by the
        # box centre of the anchor (ax, ay), sampled bilinearly at its texel centres, over the
        # background colour.
        face = Face(argv[2], int(argv[3]))
        text = argv[11].replace('\\n', '\n').replace('\\r', '\r')
        size, vertical = float(argv[4]), argv[6] == '1'
        lines = layout(face, size, int(argv[5]), vertical, float(argv[7]), float(argv[8]), float(argv[9]),
                       float(argv[10]), text)
        import math
        width, height = (math.ceil(v) for v in layout.box)
        picture = argv[12] + '.pam'
        render(argv[2], int(argv[3]), size, int(argv[5]), layout.origins, width, height, picture)
        fw, fh, ax, ay = int(argv[13]), int(argv[14]), float(argv[15]), float(argv[16])
        background = tuple(int(argv[17][i:i + 2], 16) / 255.0 for i in (0, 2, 4))
        L, T, R, B = (float(v) for v in lines[1].split()[1:])
        cx = width * ax + (0.5 - ax) * L - (ax + 0.5) * R
        cy = height * ay + (0.5 - ay) * T - (ay + 0.5) * B
        frame(picture, width, height, fw / 2 - cx - width / 2, fh / 2 - cy - height / 2, fw, fh, background,
              argv[12])
    else:
        raise SystemExit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
