#pragma once

#include "media/ComResource.h"
#include "platform/text/QtTextFormat.h"

#include <memory>
#include <string>

namespace Resource {

// An interface text format made on first use, with its measured line height and ellipsis.
class TextFormat {
public:
    explicit TextFormat(Media::ComResource<Platform::Text::QtTextFormat>::Generator generator);
    ~TextFormat();
    TextFormat(TextFormat&&) noexcept = default;

    static std::shared_ptr<Platform::Text::QtTextFormat> create(const std::wstring& familyName, float size);

    Platform::Text::QtTextFormat* get() { return format.createResource(); }
    // One empty line's height (ascent + descent + line gap), measured once.
    float getHeight();
    std::wstring getName();
    Platform::Text::TrimmingSign* getTrimmingSign();

    Media::ComResource<Platform::Text::QtTextFormat> format;
    float lineHeight = 0.0f;
    std::shared_ptr<Platform::Text::TrimmingSign> trimmingSign;
};

}  // namespace Resource
