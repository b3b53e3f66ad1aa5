#include "media/TextDraw.h"

#include <algorithm>
#include <utility>

namespace Media {

TextDraw::TextDraw(std::wstring text, const Setting& setting) : text_(std::move(text)), setting_(setting) {}

TextDraw::Metrics TextDraw::layout()
{
    std::size_t lines = text_.empty() ? 0 : 1;
    std::size_t longest = 0;
    std::size_t current = 0;
    for (const wchar_t c : text_) {
        if (c == L'\n') {
            ++lines;
            current = 0;
            continue;
        }
        longest = std::max(longest, ++current);
    }
    Metrics metrics;
    if (longest == 0) {
        return metrics;
    }
    const float along = setting_.size * float(longest) + setting_.spacingX * float(longest - 1);
    const float across = setting_.size * float(lines) + setting_.spacingY * float(lines - 1);
    metrics.width = std::max(0.0f, setting_.vertical ? across : along);
    metrics.height = std::max(0.0f, setting_.vertical ? along : across);
    return metrics;
}

void TextDraw::drawToBuffer(ResourceBuffer&) {}

}  // namespace Media
