/*
 * Adds glyph lookup to the scaled font face. A code point is turned into a glyph index, and that
 * glyph's design metrics are scaled into a GlyphRecord. A font must be set successfully before any
 * lookup, since each lookup goes through getGlyphFace, which throws while no glyph tables are
 * open.
 */
#include "media/resource/FontGlyph.h"

#include "core/Exception.h"
#include "platform/os/ErrorCode.h"

#include <algorithm>

namespace Resource {

void FontGlyph::setFont(const std::wstring& familyName, float size, bool bold, bool italic, bool withStrikethrough,
                        bool vertical)
{
    // The base call comes first because it sets the face whose file and index are opened below. If
    // it throws, the old face and glyph tables both stay.
    FontFace::setFont(familyName, size, bold, italic, withStrikethrough, vertical);
    const Platform::Text::FontFaceRecord& record = face.get()->getFace();
    glyphFace_ = Platform::Text::Glyph::GlyphFace::open(record.file, record.index);
    if (!glyphFace_) {
        // Dropping the face keeps it from being present without glyph tables; size and scale
        // already hold the new values.
        face.reset();
        throw System::makeHResultException("font->CreateFontFace", "Resource::FontFace::setFont",
                                           Platform::Os::kFail);
    }
}

const Platform::Text::Glyph::GlyphFace& FontGlyph::getGlyphFace() const
{
    if (!glyphFace_) {
        throw System::makeException("Media::ComResource<struct IDWriteFontFace1>::createResource",
                                    "resource generator not set.");
    }
    return *glyphFace_;
}

void FontGlyph::setMetrics(std::uint16_t index, GlyphRecord& glyph) const
{
    const Platform::Text::Glyph::DesignGlyphMetrics design = getGlyphFace().getDesignMetrics(index);
    glyph.index = index;
    glyph.design = design;
    glyph.advanceWidth = static_cast<float>(design.advanceWidth) * scale;
    glyph.advanceHeight = static_cast<float>(design.advanceHeight) * scale;
    glyph.leftBearing = static_cast<float>(design.leftSideBearing) * scale;
    glyph.rightBearing = static_cast<float>(design.rightSideBearing) * scale;
    glyph.topBearing = static_cast<float>(design.topSideBearing) * scale;
    glyph.bottomBearing = static_cast<float>(design.bottomSideBearing) * scale;
    // A negative bearing means ink beyond the advance box: a left bearing of -3 gives overLeft 3,
    // while 2 gives 0.
    glyph.overLeft = std::max(-glyph.leftBearing, 0.0f);
    glyph.overRight = std::max(-glyph.rightBearing, 0.0f);
    glyph.overTop = std::max(-glyph.topBearing, 0.0f);
    glyph.overBottom = std::max(-glyph.bottomBearing, 0.0f);
    // Resetting the offsets keeps a reused record from carrying over those of vertical text.
    glyph.offsetX = 0.0f;
    glyph.offsetY = 0.0f;
}

void FontGlyph::setGlyph(std::uint32_t codePoint, GlyphRecord& glyph) const
{
    glyph.codePoint = codePoint;
    setMetrics(getGlyphFace().getGlyphIndex(codePoint), glyph);
}

void FontGlyph::setGlyphVertical(std::uint32_t codePoint, GlyphRecord& glyph) const
{
    const Platform::Text::Glyph::GlyphFace& glyphs = getGlyphFace();
    glyph.codePoint = codePoint;
    // This must run before the offsets are set, since it zeroes them and supplies the advance and
    // design values they use. An advance width of 20 gives offsetX -10, which centres the glyph on
    // the column.
    setMetrics(glyphs.getVerticalVariant(glyphs.getGlyphIndex(codePoint)), glyph);
    glyph.offsetX = -glyph.advanceWidth / 2.0f;
    glyph.offsetY = static_cast<float>(glyph.design.verticalOriginY) * scale;
}

}  // namespace Resource
