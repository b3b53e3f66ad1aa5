// A font file read by the glyph layer: glyph lookup, vertical forms, metrics, outlines and colour
// layers and pictures. Properties: nothing crashes; what a face answers is the same when the same
// bytes are read again from another file; a colour picture has a finite, non-empty place.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/text/glyph/GlyphFace.h"

namespace {

using Platform::Text::Glyph::GlyphFace;

std::string answers(const GlyphFace& face)
{
    std::string text;
    for (const std::uint32_t cp : {0x20u, 0x41u, 0x6Au, 0x3002u, 0x3042u, 0x1F600u}) {
        const std::uint16_t glyph = face.getGlyphIndex(cp);
        const std::uint16_t vertical = face.getVerticalVariant(glyph);
        const auto m = face.getDesignMetrics(vertical);
        text += std::to_string(glyph) + ' ' + std::to_string(vertical) + ' ' + std::to_string(m.advanceWidth) + ' ' +
                std::to_string(m.advanceHeight) + ' ' + std::to_string(m.leftSideBearing) + ' ' +
                std::to_string(m.topSideBearing) + ' ' + std::to_string(m.verticalOriginY) + ';';
        Platform::Draw::PathGeometry outline;
        face.getOutline(glyph, 48.0f, outline);
        std::vector<Platform::Text::Glyph::ColorLayer> layers;
        if (face.getColorLayers(glyph, layers)) {
            text += "layers " + std::to_string(layers.size()) + ';';
            for (const auto& layer : layers) {
                Platform::Draw::PathGeometry part;
                face.getOutline(layer.glyph, 48.0f, part);
            }
        }
        Platform::Text::Glyph::ColorImage image;
        if (face.getColorImage(glyph, 48.0f, image)) {
            const auto& r = image.rect;
            if (!image.bitmap || !std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) ||
                !std::isfinite(r.bottom) || !(r.right > r.left) || !(r.bottom > r.top)) {
                Fuzz::fail("a colour picture has a finite, non-empty place");
            }
            text += "picture;";
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Read afresh, not through the program's cache of faces by file name: a face kept for
    // every input held two mappings each, and the process ran out of them after some 30,000.
    const auto first = Fuzz::workFolder() / "input_a.ttf";
    const auto second = Fuzz::workFolder() / "input_b.ttf";
    Fuzz::writeFile(first, data, size);
    Fuzz::writeFile(second, data, size);
    const auto face = GlyphFace::read(first, 0);
    const auto again = GlyphFace::read(second, 0);
    if (!face != !again) {
        Fuzz::fail("the same bytes open the same way");
    }
    if (face) {
        Fuzz::expectSame("the same bytes answer the same", answers(*face), answers(*again));
    }
    return 0;
}
