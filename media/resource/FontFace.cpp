#include "media/resource/FontFace.h"

#include "core/Exception.h"
#include "core/Singleton.h"
#include "media/Direct2DService.h"
#include "platform/os/ErrorCode.h"

namespace Resource {

void FontFace::setFont(const std::wstring& familyName, float size, bool bold, bool italic, bool withStrikethrough,
                       bool vertical)
{
    std::shared_ptr<Platform::Text::Font> font;
    if (auto* direct2D = System::Singleton<Media::Direct2DService>::getInstance()) {
        font = direct2D->fontManager.getFont(familyName, bold, italic);
    } else {
        // Without the registry every name is unknown, as an unregistered one is.
        font = Media::FontManager().getFont(familyName, bold, italic);
    }
    if (!font) {
        Media::ComResource<Platform::Text::Font> empty;
        empty.createResource();
    }
    Platform::Text::FontFaceMetrics metrics;
    if (!Platform::Text::readFontFaceMetrics(font->getFace().file, font->getFace().index, metrics)
        || metrics.designUnitsPerEm == 0) {
        throw System::makeHResultException("font->CreateFontFace", "Resource::FontFace::setFont",
                                           Platform::Os::kFail);
    }
    face.reset(font);
    this->size = size;
    this->vertical = vertical;
    scale = size / static_cast<float>(metrics.designUnitsPerEm);
    if (vertical) {
        baseline = size * 0.5f;
        lineHeight = size;
    } else {
        baseline = static_cast<float>(metrics.ascent) * scale;
        lineHeight = (static_cast<float>(metrics.ascent) + static_cast<float>(metrics.descent)
                      + static_cast<float>(metrics.lineGap))
                     * scale;
    }
    strikethroughThickness = withStrikethrough ? static_cast<float>(metrics.strikethroughThickness) * scale : 0.0f;
    strikethroughPosition = static_cast<float>(metrics.strikethroughPosition) * scale;
}

}  // namespace Resource
