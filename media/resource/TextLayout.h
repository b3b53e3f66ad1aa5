#pragma once

#include "media/ComResource.h"
#include "platform/text/QtTextLayout.h"

#include <cstdint>
#include <memory>

namespace Resource {

class TextFormat;

// A text layout made by its generator, normally through create.
class TextLayout : public Media::ComResource<Platform::Text::QtTextLayout> {
public:
    using ComResource::ComResource;

    // Length 0 takes the text up to its terminating null.
    static std::shared_ptr<Platform::Text::QtTextLayout> create(TextFormat& format, const wchar_t* text,
                                                              std::uint32_t length);

    // Character trimming with the sign at a maximum width (negative widths are 0).
    void setTrimming(std::int32_t maxWidth, Platform::Text::TrimmingSign* sign);
    Platform::Text::TextMetrics getMetrics();
    struct Size {
        float width;
        float height;
    };
    // Width without trailing white space, and height.
    Size getSize();
};

}  // namespace Resource
