/*
 * Wraps a lazily made text format and caches two things derived from it on first request: the
 * height of an empty line and the trimming sign.
 */
#include "media/resource/TextFormat.h"

#include "media/resource/TextLayout.h"

namespace Resource {

TextFormat::TextFormat(Media::ComResource<Platform::Text::QtTextFormat>::Generator generator)
    : format(std::move(generator))
{
}

TextFormat::~TextFormat()
{
    // The sign was built from the format, so it is released first.
    trimmingSign.reset();
    format.reset();
}

std::shared_ptr<Platform::Text::QtTextFormat> TextFormat::create(const std::wstring& familyName, float size)
{
    return std::make_shared<Platform::Text::QtTextFormat>(familyName, size);
}

float TextFormat::getHeight()
{
    // Zero means not yet measured.
    if (lineHeight != 0.0f) {
        return lineHeight;
    }
    // An empty text still yields one line's metrics.
    const auto layout = TextLayout::create(*this, L"", 0);
    lineHeight = layout->getMetrics().height;
    return lineHeight;
}

std::wstring TextFormat::getName()
{
    return get()->getFontFamilyName();
}

Platform::Text::TrimmingSign* TextFormat::getTrimmingSign()
{
    if (!trimmingSign) {
        trimmingSign = std::make_shared<Platform::Text::TrimmingSign>(*get());
    }
    return trimmingSign.get();
}

}  // namespace Resource
