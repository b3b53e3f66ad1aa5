#pragma once

#include "platform/draw/Bitmap.h"
#include "platform/draw/DrawTypes.h"
#include "platform/draw/PathGeometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace Platform::Text::Glyph {

// A glyph's metrics in design units, as the face's tables give them (y up in the
// font, bearings measured inwards from the advance box).
struct DesignGlyphMetrics {
    std::int32_t leftSideBearing = 0;
    std::uint32_t advanceWidth = 0;
    std::int32_t rightSideBearing = 0;
    std::int32_t topSideBearing = 0;
    std::uint32_t advanceHeight = 0;
    std::int32_t bottomSideBearing = 0;
    std::int32_t verticalOriginY = 0;
};

// One layer of a COLR glyph: an outline glyph painted in one colour.
struct ColorLayer {
    std::uint16_t glyph = 0;
    // The layer takes the text colour (palette index 0xFFFF).
    bool textColor = false;
    Draw::Color color;
};

// A picture that stands for a glyph, placed relative to the glyph origin in pixels.
struct ColorImage {
    std::unique_ptr<Draw::Bitmap> bitmap;
    Draw::RectF rect;
};

// One font face read for glyph drawing. Its tables are read once per process and
// shared by every thread: the face and font are immutable after opening.
class GlyphFace {
public:
    ~GlyphFace();
    GlyphFace(const GlyphFace&) = delete;
    GlyphFace& operator=(const GlyphFace&) = delete;

    // The face of a font file (collections by index), cached; null when the file has no such face.
    static std::shared_ptr<const GlyphFace> open(const std::filesystem::path& file, int index);
    // The same face read afresh and kept by no cache: its file is let go with the last owner.
    static std::shared_ptr<const GlyphFace> read(const std::filesystem::path& file, int index);

    std::uint32_t getUnitsPerEm() const;
    // 0, the missing glyph, for a code point the face lacks.
    std::uint16_t getGlyphIndex(std::uint32_t codePoint) const;
    // The upright form for vertical writing ('vert', else 'vrt2'), or the glyph itself.
    std::uint16_t getVerticalVariant(std::uint16_t glyph) const;
    DesignGlyphMetrics getDesignMetrics(std::uint16_t glyph) const;
    // The outline at the em size in pixels, y down, origin on the baseline, filled non-zero.
    void getOutline(std::uint16_t glyph, float emSize, Draw::PathGeometry& geometry) const;

    // COLR/CPAL layers in palette 0; false when the glyph has none.
    bool getColorLayers(std::uint16_t glyph, std::vector<ColorLayer>& layers) const;
    // The glyph's bitmap (CBDT, sbix) or SVG document picture at the em size; false when it has none.
    bool getColorImage(std::uint16_t glyph, float emSize, ColorImage& image) const;

    struct Impl;

private:
    explicit GlyphFace(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Text::Glyph
