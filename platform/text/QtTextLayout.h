#pragma once

#include "platform/text/QtTextFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Text {

struct TextMetrics {
    float left = 0.0f;
    float top = 0.0f;
    // Widest line without trailing white space, and with it.
    float width = 0.0f;
    float widthIncludingTrailingWhitespace = 0.0f;
    // All lines, each ascent + descent + line gap.
    float height = 0.0f;
    float layoutWidth = 0.0f;
    float layoutHeight = 0.0f;
    std::uint32_t maxBidiReorderingDepth = 1;
    std::uint32_t lineCount = 0;
};

// One character's (or a range's) box. Positions count the program's characters
// (one per wchar_t, so a character outside the basic plane is one position).
struct HitTestMetrics {
    std::uint32_t textPosition = 0;
    std::uint32_t length = 0;
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool isText = false;
    bool isTrimmed = false;
};

// How many characters of a line a box of the width can show, and one more: every
// shown character moves the pen on by at least a pixel.
std::uint32_t displayLength(float width);
// The text with each line cut to displayLength characters, for drawing it clipped to the width.
std::wstring displayedText(const std::wstring& text, float width);

// Text laid out in one format, left-aligned from (0, 0), never wrapped; line
// feeds and carriage returns break lines.
class QtTextLayout {
public:
    QtTextLayout(const QtTextFormat& format, std::wstring text, float maxWidth, float maxHeight);
    ~QtTextLayout();
    QtTextLayout(const QtTextLayout&) = delete;
    QtTextLayout& operator=(const QtTextLayout&) = delete;

    // Lines wider than the maximum width are cut at a character and end with the sign.
    // Only as much of a long line is laid out as the width can show.
    void setTrimming(const TrimmingSign* sign);
    void setMaxWidth(float maxWidth);
    float getMaxWidth() const;
    const std::wstring& getText() const;
    // The text as drawn: trimmed lines end with the sign.
    std::wstring getShownText() const;

    TextMetrics getMetrics() const;
    // Where a position's leading (or trailing) edge lies, and that character's box.
    HitTestMetrics hitTestTextPosition(std::uint32_t position, bool trailing, float& x, float& y) const;
    // The character under a point (the nearest one when the point lies outside the text).
    HitTestMetrics hitTestPoint(float x, float y, bool& isTrailingHit, bool& isInside) const;
    // One box per line the range touches, moved by the origin.
    std::vector<HitTestMetrics> hitTestTextRange(std::uint32_t position, std::uint32_t length, float originX,
                                                 float originY) const;

    struct Impl;
    // Laid out for the current text, width and trimming.
    const Impl& impl() const;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Text
