// The inline text tag readers. The input bytes are UTF-16 code units after a less-than
// sign. Properties: every reader either refuses or ends on a greater-than sign inside the
// text, with its groups inside the match; a long input never exhausts the stack.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "media/TextTagPattern.h"

namespace {

using Matcher = Media::TextTag::Match (*)(const char16_t*);

void check(const char* name, Matcher match, const std::u16string& text)
{
    const Media::TextTag::Match m = match(text.c_str());
    if (!m) {
        return;
    }
    if (m.length < 2 || std::size_t(m.length) > text.size() || text[std::size_t(m.length) - 1] != u'>') {
        Fuzz::fail("a tag ends on its greater-than sign", name);
    }
    for (int g = 1; g < 5; ++g) {
        if (m.has(g) && (m.begin[g] < 1 || m.end[g] < m.begin[g] || m.end[g] >= m.length)) {
            Fuzz::fail("groups lie inside the tag", name, std::to_string(g));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    using namespace Media::TextTag;
    const std::pair<const char*, Matcher> matchers[] = {
        {"colour", [](const char16_t* s) { return matchColor(s); }},
        {"font", [](const char16_t* s) { return matchFont(s); }},
        {"font flags", &matchFontFlags},
        {"preset", [](const char16_t* s) { return matchPreset(s); }},
        {"size", [](const char16_t* s) { return matchSize(s); }},
        {"position", &matchPosition},
        {"ruby", &matchRuby},
        {"comment", &matchComment},
        {"transform", &matchTransform},
        {"spacing", &matchSpacing},
        {"speed", &matchSpeed},
        {"wait", &matchWait},
        {"clear", &matchClear},
    };
    for (const auto& [name, match] : matchers) {
        check(name, match, text);
    }
    return 0;
}
