#pragma once

#include "media/resource/FontFace.h"
#include "platform/text/glyph/GlyphFace.h"

#include <cstdint>
#include <memory>

namespace Resource {

// One character's glyph at the face's size; lengths in pixels.
struct GlyphRecord {
    float advanceWidth = 0.0f;
    float advanceHeight = 0.0f;
    // From the pen to the glyph origin.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float leftBearing = 0.0f;
    float rightBearing = 0.0f;
    float topBearing = 0.0f;
    float bottomBearing = 0.0f;
    // max(-bearing, 0) each.
    float overLeft = 0.0f;
    float overRight = 0.0f;
    float overTop = 0.0f;
    float overBottom = 0.0f;
    std::uint32_t codePoint = 0;
    std::uint16_t index = 0;
    Platform::Text::Glyph::DesignGlyphMetrics design;
};

// A font face that also looks glyphs up, for text drawn into video.
class FontGlyph : public FontFace {
public:
    void setFont(const std::wstring& familyName, float size, bool bold, bool italic, bool withStrikethrough,
                 bool vertical);

    void setGlyph(std::uint32_t codePoint, GlyphRecord& glyph) const;
    // The upright form of vertical writing, centred on the column.
    void setGlyphVertical(std::uint32_t codePoint, GlyphRecord& glyph) const;

    // The face's glyph tables; raises when no font was set.
    const Platform::Text::Glyph::GlyphFace& getGlyphFace() const;

private:
    void setMetrics(std::uint16_t index, GlyphRecord& glyph) const;

    std::shared_ptr<const Platform::Text::Glyph::GlyphFace> glyphFace_;
};

}  // namespace Resource
