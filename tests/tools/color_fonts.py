#!/usr/bin/python3
"""Builds two small colour fonts for the glyph tests.

  color_fonts.py colr OUT.ttf   family "QV Colr Test": "A" is three COLR layers (palette 0: red, blue; the
                                last layer takes the text colour); palette 1 is green and yellow.
  color_fonts.py svg OUT.ttf    family "QV Svg Test": "A" is an SVG document, a green square.
Both: 1000 units per em, "A" advances 800, and its plain outline is the square 100..700 x 0..600.
"""
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable


def square(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def build(family, kind, out):
    names = ['.notdef', 'A', 'layer1', 'layer2', 'layer3']
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x41: 'A'})
    glyphs = {
        '.notdef': square(50, 0, 450, 700),
        'A': square(100, 0, 700, 600),
        'layer1': square(100, 0, 400, 300),
        'layer2': square(400, 0, 700, 300),
        'layer3': square(100, 300, 700, 600),
    }
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (800 if n == 'A' else 500, glyphs[n].xMin if hasattr(glyphs[n], 'xMin') else 0)
                               for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({'familyName': family, 'styleName': 'Regular'})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200, yStrikeoutPosition=250,
                yStrikeoutSize=50)
    fb.setupPost()
    if kind == 'colr':
        from fontTools.colorLib.builder import buildCOLR, buildCPAL
        fb.font['COLR'] = buildCOLR({'A': [('layer1', 0), ('layer2', 1), ('layer3', 0xFFFF)]}, version=0)
        fb.font['CPAL'] = buildCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 1.0)],
                                     [(0.0, 1.0, 0.0, 1.0), (1.0, 1.0, 0.0, 1.0)]])
    else:
        svg = newTable('SVG ')
        gid = names.index('A')
        document = ('<svg xmlns="http://www.w3.org/2000/svg" version="1.1">'
                    '<rect id="glyph%d" x="100" y="-600" width="600" height="600" fill="#00ff00"/></svg>' % gid)
        svg.docList = [(document, gid, gid)]
        fb.font['SVG '] = svg
    fb.save(out)


if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] not in ('colr', 'svg'):
        raise SystemExit(__doc__)
    build('QV Colr Test' if sys.argv[1] == 'colr' else 'QV Svg Test', sys.argv[1], sys.argv[2])
