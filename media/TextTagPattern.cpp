#include "media/TextTagPattern.h"

#include <cstddef>

namespace Media::TextTag {

namespace {

// Runs of the patterns. Every run of a tag is followed by a character it cannot hold
// (a comma, a greater-than sign or a plus sign), so only its longest form can lead to
// a match and shorter ones need never be tried.
enum class Run { NotCommaOrClose, Digits, Letters, Number, Signed, Scaled, Starred };

bool isNumberUnit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'.';
}

// The end of the longest run at p, or null when the run needs a character that is not there.
const char16_t* scan(Run run, const char16_t* p, const char16_t* stop = nullptr)
{
    switch (run) {
    case Run::NotCommaOrClose:
        if (stop && p <= stop) {
            return stop;
        }
        while (*p && *p != u',' && *p != u'>') {
            ++p;
        }
        return p;
    case Run::Digits:
        while (*p >= u'0' && *p <= u'9') {
            ++p;
        }
        return p;
    case Run::Letters:
        while (*p == u'B' || *p == u'I' || *p == u'S') {
            ++p;
        }
        return p;
    case Run::Signed:
    case Run::Scaled:
    case Run::Starred: {
        const bool sign = run == Run::Starred ? *p == u'*'
                          : run == Run::Signed ? (*p == u'+' || *p == u'-')
                                               : (*p == u'*' || *p == u'+' || *p == u'-');
        if (sign) {
            ++p;
        }
        [[fallthrough]];
    }
    case Run::Number: {
        const char16_t* start = p;
        while (isNumberUnit(*p)) {
            ++p;
        }
        return p == start ? nullptr : p;
    }
    }
    return nullptr;
}

// An optional group: a leading character (0: none), then a run captured as a group.
struct Item {
    char16_t lead;
    Run run;
    int group;
};

// The items in order, each taken before it is skipped, then the closing sign; at most
// two tries per item, and each try scans its run once.
bool matchItems(const char16_t* base, const char16_t* p, const Item* items, std::size_t n, Match& m,
                const char16_t* stop)
{
    if (n == 0) {
        if (*p != u'>') {
            return false;
        }
        m.length = static_cast<std::int32_t>(p + 1 - base);
        return true;
    }
    const Item& item = items[0];
    if (!item.lead || *p == item.lead) {
        const char16_t* start = item.lead ? p + 1 : p;
        if (const char16_t* end = scan(item.run, start, stop)) {
            m.begin[item.group] = static_cast<std::int32_t>(start - base);
            m.end[item.group] = static_cast<std::int32_t>(end - base);
            if (matchItems(base, end, items + 1, n - 1, m, stop)) {
                return true;
            }
            m.begin[item.group] = m.end[item.group] = -1;
        }
    }
    return matchItems(base, p, items + 1, n - 1, m, stop);
}

template <std::size_t N>
Match matchTag(const char16_t* s, char16_t letter, const Item (&items)[N], const char16_t* stop = nullptr)
{
    Match m;
    if (*s == letter) {
        matchItems(s, s + 1, items, N, m, stop);
    }
    return m;
}

// A letter out of a set captured as group 1, then an optional value as group 2.
Match matchLetterValue(const char16_t* s, char16_t letter, std::u16string_view letters)
{
    Match m;
    if (s[0] != letter || !s[1] || letters.find(s[1]) == std::u16string_view::npos) {
        return m;
    }
    m.begin[1] = 1;
    m.end[1] = 2;
    static constexpr Item value[] = {{0, Run::Signed, 2}};
    if (!matchItems(s, s + 2, value, 1, m, nullptr)) {
        m = Match();
    }
    return m;
}

}  // namespace

Match matchColor(const char16_t* s, const char16_t* stop)
{
    static constexpr Item items[] = {{0, Run::NotCommaOrClose, 1}, {u',', Run::NotCommaOrClose, 2}};
    return matchTag(s, u'#', items, stop);
}

Match matchFont(const char16_t* s, const char16_t* stop)
{
    Match m;
    if (*s != u'@') {
        return m;
    }
    const char16_t* p = scan(Run::NotCommaOrClose, s + 1, stop);
    m.begin[1] = 1;
    m.end[1] = static_cast<std::int32_t>(p - s);
    if (*p == u',') {
        const char16_t* digits = scan(Run::Digits, p + 1);
        const char16_t* letters = scan(Run::Letters, digits);
        if (*letters == u'>') {
            m.begin[2] = static_cast<std::int32_t>(p + 1 - s);
            m.end[2] = m.begin[3] = static_cast<std::int32_t>(digits - s);
            m.end[3] = static_cast<std::int32_t>(letters - s);
            m.length = static_cast<std::int32_t>(letters + 1 - s);
            return m;
        }
    }
    if (*p == u'>') {
        m.length = static_cast<std::int32_t>(p + 1 - s);
        return m;
    }
    return Match();
}

Match matchFontFlags(const char16_t* s)
{
    Match m;
    if (s[0] != u'@' || (s[1] != u'+' && s[1] != u'-')) {
        return m;
    }
    const char16_t* end = scan(Run::Letters, s + 2);
    if (end > s + 2 && *end == u'>') {
        m.length = static_cast<std::int32_t>(end + 1 - s);
    }
    return m;
}

Match matchPreset(const char16_t* s, const char16_t* stop)
{
    static constexpr Item items[] = {{0, Run::NotCommaOrClose, 1}};
    return matchTag(s, u'$', items, stop);
}

Match matchSize(const char16_t* s, const char16_t* stop)
{
    static constexpr Item items[] = {{0, Run::Scaled, 1},
                                     {u',', Run::NotCommaOrClose, 2},
                                     {u',', Run::Letters, 3},
                                     {u',', Run::Number, 4}};
    return matchTag(s, u's', items, stop);
}

Match matchPosition(const char16_t* s)
{
    static constexpr Item items[] = {{0, Run::Signed, 1}, {u',', Run::Signed, 2}, {u',', Run::Signed, 3}};
    return matchTag(s, u'p', items);
}

Match matchRuby(const char16_t* s)
{
    Match m;
    if (*s != u'!') {
        return m;
    }
    const char16_t* p = s + 1;
    if (const char16_t* end = scan(Run::Number, p)) {
        m.begin[1] = static_cast<std::int32_t>(p - s);
        m.end[1] = static_cast<std::int32_t>(end - s);
        p = end;
    }
    if (*p == u'+') {
        m.begin[2] = static_cast<std::int32_t>(p - s);
        m.end[2] = m.begin[2] + 1;
        ++p;
    }
    if (*p != u'>') {
        return Match();
    }
    m.length = static_cast<std::int32_t>(p + 1 - s);
    return m;
}

Match matchComment(const char16_t* s)
{
    Match m;
    if (s[0] != u'/' || s[1] != u'/') {
        return m;
    }
    // The shortest body: the first closing "//>" not preceded by a "<//" inside the body.
    for (const char16_t* p = s + 2; *p; ++p) {
        if (p[0] == u'/' && p[1] == u'/' && p[2] == u'>') {
            if (p > s + 2) {
                m.begin[1] = static_cast<std::int32_t>(p - 1 - s);
                m.end[1] = m.begin[1] + 1;
            }
            m.length = static_cast<std::int32_t>(p + 3 - s);
            return m;
        }
        // "." takes no line terminator but the line feed the pattern names.
        if ((p[0] == u'<' && p[1] == u'/' && p[2] == u'/') || p[0] == u'\r' || p[0] == u'\u2028'
            || p[0] == u'\u2029') {
            return m;
        }
    }
    return m;
}

Match matchTransform(const char16_t* s)
{
    return matchLetterValue(s, u't', u"whr");
}

Match matchSpacing(const char16_t* s)
{
    return matchLetterValue(s, u'g', u"wh");
}

Match matchSpeed(const char16_t* s)
{
    static constexpr Item items[] = {{0, Run::Number, 1}};
    return matchTag(s, u'r', items);
}

Match matchWait(const char16_t* s)
{
    Match m;
    if (*s != u'w') {
        return m;
    }
    const char16_t* end = scan(Run::Starred, s + 1);
    if (end && *end == u'>') {
        m.begin[1] = 1;
        m.end[1] = static_cast<std::int32_t>(end - s);
        m.length = m.end[1] + 1;
    }
    return m;
}

Match matchClear(const char16_t* s)
{
    static constexpr Item items[] = {{0, Run::Starred, 1}};
    return matchTag(s, u'c', items);
}

}  // namespace Media::TextTag
