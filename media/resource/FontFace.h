#pragma once

#include "media/ComResource.h"
#include "platform/text/FontCollection.h"

#include <string>

namespace Resource {

// A font face with its metrics scaled to one size, for glyph layout in video text.
class FontFace {
public:
    void setFont(const std::wstring& familyName, float size, bool bold, bool italic, bool withStrikethrough,
                 bool vertical);

    Media::ComResource<Platform::Text::Font> face;
    float size = 0.0f;
    bool vertical = false;
    float lineHeight = 0.0f;
    // Distance from the line top to the baseline.
    float baseline = 0.0f;
    float strikethroughThickness = 0.0f;
    // Positive above the baseline.
    float strikethroughPosition = 0.0f;
    // Size per design unit.
    float scale = 0.0f;
};

}  // namespace Resource
