/*
 * Finds a font by family and style and scales its design-unit metrics to the requested size.
 * Metrics come through a cache shared by the process and guarded by a mutex. Members are assigned
 * only after the lookup and the metrics have succeeded, so a throw leaves the previous font in
 * place.
 */
#include "media/resource/FontFace.h"

#include "core/Exception.h"
#include "core/Singleton.h"
#include "media/Direct2DService.h"
#include "platform/os/ErrorCode.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace Resource {

namespace {

// A face's metrics read once: reading opens the whole font file, and inline size tags
// set the font many times in one text.
bool faceMetrics(const std::filesystem::path& file, int index, Platform::Text::FontFaceMetrics& metrics)
{
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, Platform::Text::FontFaceMetrics> cache;
    auto key = std::make_pair(file.string(), index);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (const auto found = cache.find(key); found != cache.end()) {
            metrics = found->second;
            return true;
        }
    }
    // The file is read without the lock, so a slow read does not hold up other threads. Two
    // threads may read the same face, and emplace then keeps the first result. Failures are not
    // cached and are tried again on the next call.
    if (!Platform::Text::readFontFaceMetrics(file, index, metrics)) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(mutex);
    cache.emplace(std::move(key), metrics);
    return true;
}

}  // namespace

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
    // The code below dereferences font, so this branch relies on createResource not returning for
    // a resource without a generator.
    if (!font) {
        Media::ComResource<Platform::Text::Font> empty;
        empty.createResource();
    }
    Platform::Text::FontFaceMetrics metrics;
    // Zero units per em is rejected here because it is the divisor of scale.
    if (!faceMetrics(font->getFace().file, font->getFace().index, metrics)
        || metrics.designUnitsPerEm == 0) {
        throw System::makeHResultException("font->CreateFontFace", "Resource::FontFace::setFont",
                                           Platform::Os::kFail);
    }
    face.reset(font);
    this->size = size;
    this->vertical = vertical;
    scale = size / static_cast<float>(metrics.designUnitsPerEm);
    // Vertical text uses a column as wide as the size with its baseline in the centre: size 40
    // gives 20 and 40. Horizontally, size 20 with 1000 units, ascent 800, descent 200 and gap 100
    // gives scale 0.02, baseline 16 and line height 22.
    if (vertical) {
        baseline = size * 0.5f;
        lineHeight = size;
    } else {
        baseline = static_cast<float>(metrics.ascent) * scale;
        lineHeight = (static_cast<float>(metrics.ascent) + static_cast<float>(metrics.descent)
                      + static_cast<float>(metrics.lineGap))
                     * scale;
    }
    // A thickness of 0 marks text without strikethrough; the position is set either way.
    strikethroughThickness = withStrikethrough ? static_cast<float>(metrics.strikethroughThickness) * scale : 0.0f;
    strikethroughPosition = static_cast<float>(metrics.strikethroughPosition) * scale;
}

}  // namespace Resource
