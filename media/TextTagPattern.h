#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace Media::TextTag {

// One match of a tag pattern, read at the character after the less-than sign over the
// rest of a zero-terminated text. Hand-written, since a backtracking regex engine
// recurses once per repeated character and a long unclosed tag would exhaust the stack;
// matches, lengths and groups are those of the ECMAScript patterns (std::wregex).
struct Match {
    // Characters from the one after the less-than sign through the greater-than sign; -1: none.
    std::int32_t length = -1;
    // Offsets of groups 1 to 4 from the same start; -1: the group took no part.
    std::array<std::int32_t, 5> begin{-1, -1, -1, -1, -1};
    std::array<std::int32_t, 5> end{-1, -1, -1, -1, -1};

    explicit operator bool() const { return length >= 0; }
    bool has(int group) const { return begin[group] >= 0; }
    // Empty when the group took no part.
    std::u16string_view group(const char16_t* start, int group) const
    {
        return has(group) ? std::u16string_view(start + begin[group], end[group] - begin[group]) : std::u16string_view();
    }
};

// The readers with a run of any characters but commas and greater-than signs take a hint:
// null, or the first comma, greater-than sign or end of the text at or after the start. A
// caller trying many tags in a row then reads such a run once instead of at every tag.

// "^#([^,>]*)?(?:,([^,>]*))?>"
Match matchColor(const char16_t* s, const char16_t* stop = nullptr);
// "^@([^,>]*)?(?:,([0-9]*)([BIS]*))?>"
Match matchFont(const char16_t* s, const char16_t* stop = nullptr);
// "^@[+-][BIS]+?>"
Match matchFontFlags(const char16_t* s);
// "^\$([^,>]*)?>"
Match matchPreset(const char16_t* s, const char16_t* stop = nullptr);
// "^s([*+-]?[0-9.]+)?(?:,([^,>]*))?(?:,([BIS]*))?(?:,([0-9.]+))?>"
Match matchSize(const char16_t* s, const char16_t* stop = nullptr);
// "^p([+-]?[0-9.]+)?(?:,([+-]?[0-9.]+))?(?:,([+-]?[0-9.]+))?>"
Match matchPosition(const char16_t* s);
// "^!([0-9.]+)?([+])?>"
Match matchRuby(const char16_t* s);
// "^//(?:(?!<//)(.|\n))*?//>" ("." being, as in ECMAScript, any character but a line
// feed, a carriage return, U+2028 or U+2029)
Match matchComment(const char16_t* s);
// "^t(w|h|r)([+-]?[0-9.]+)?>"
Match matchTransform(const char16_t* s);
// "^g(w|h)([+-]?[0-9.]+)?>"
Match matchSpacing(const char16_t* s);
// "^r([0-9.]+)?>"
Match matchSpeed(const char16_t* s);
// "^w([*]?[0-9.]+)>"
Match matchWait(const char16_t* s);
// "^c([*]?[0-9.]+)?>"
Match matchClear(const char16_t* s);

}  // namespace Media::TextTag
