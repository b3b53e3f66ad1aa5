#pragma once

#include <cstdint>
#include <string>

namespace Media {

class ResourceBuffer;

// Text laid out and drawn as the text object does. Stand-in until the glyph
// drawing exists: every character is a fixed size x size box, lines break at
// "\n", overhangs are 0 and drawing leaves the target clear.
class TextDraw {
public:
    struct Setting {
        std::wstring font;
        float size = 40.0f;
        // Row of the decoration table, 0 to 6.
        std::int32_t decoration = 0;
        bool bold = false;
        bool italic = false;
        float spacingX = 0.0f;
        float spacingY = 0.0f;
        float color1[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float color2[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // 0 left, 0.5 centre, 1 right.
        float paragraph = 0.0f;
        bool vertical = false;
        // Progressive display of the text object.
        double time = 0.0;
        double speed = 0.0;
    };
    struct Metrics {
        float width = 0.0f;
        float height = 0.0f;
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };

    TextDraw(std::wstring text, const Setting& setting);

    Metrics layout();
    void drawToBuffer(ResourceBuffer& target);

private:
    std::wstring text_;
    Setting setting_;
};

}  // namespace Media
