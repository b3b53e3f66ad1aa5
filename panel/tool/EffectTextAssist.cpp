/*
 * Edits the markup tags of a text object on a plain copy of the editor's text and selection. Tag
 * lookup is the base: it finds the tag around a position, its parameter is split at commas, and a
 * signed field can then be changed in place. Position and size adjustment build on this by putting
 * a tag pair around the selection and adding opposite amounts to its two halves. Since positions
 * are plain indices, each change of the text before the selection has to be followed by a shift of
 * the selection. The snippet parser stands apart and only turns file lines into menu entries.
 */
#include "panel/tool/EffectTextAssist.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <limits>
#include <regex>

#include "core/Text.h"
#include "platform/os/Utf8.h"

namespace Component::EffectTextAssist {

namespace {

// Line feeds count as control characters, which is what keeps a tag search within one line.
bool isControl(wchar_t c)
{
    return c < 32;
}

std::int32_t length(const std::wstring& text)
{
    return static_cast<std::int32_t>(text.size());
}

// The fields of the tag's parameter as [begin, end) ranges.
std::vector<std::pair<std::int32_t, std::int32_t>> fieldsOf(const std::wstring& text, const EffectTextTag& tag)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> fields;
    // Skips the "<" and the letter: "<p+10,-5>" at 0 has its end at 8 and gives [2,5) and [6,8).
    std::int32_t start = tag.begin + 2;
    for (std::int32_t i = start; i < tag.end; ++i) {
        if (text[i] == L',') {
            fields.emplace_back(start, i);
            start = i + 1;
        }
    }
    // A tag without a parameter still yields one empty range, so the list is never empty and
    // callers may take its last entry.
    fields.emplace_back(start, std::max(start, tag.end));
    return fields;
}

// Field indices count from 0, so for "s" only the second field qualifies.
bool fieldAllowed(wchar_t letter, std::size_t field)
{
    switch (letter) {
    case L'#': return field <= 1;
    case L'@':
    case L'$': return field == 0;
    case L's': return field == 1;
    default: return false;
    }
}

// Moves no positions; the caller has to shift or reassign them.
void insertAt(EffectTextEditState& state, std::int32_t position, const std::wstring& inserted)
{
    state.text.insert(static_cast<std::size_t>(position), inserted);
}

// Moves the selection, caret and anchor that lie at or after the position.
void shiftFrom(EffectTextEditState& state, std::int32_t position, std::int32_t delta)
{
    for (std::int32_t* p : {&state.selectBegin, &state.selectEnd, &state.caret, &state.anchor}) {
        // A position equal to the insertion point moves too, so a tag inserted at selectBegin ends
        // up before the selection, not inside it.
        if (*p >= position) {
            *p += delta;
        }
    }
}

// A tag with the same letter that ends right before the selection is reused, which lets repeated
// adjustments add up instead of stacking tags.
bool insertTagBefore(EffectTextEditState& state, const std::wstring& tag)
{
    const std::int32_t at = state.selectBegin;
    if (at > 0 && state.text[at - 1] == L'>') {
        if (const auto found = findTag(state.text, at - 1); found && found->letter == tag[1]) {
            return false;
        }
    }
    insertAt(state, at, tag);
    shiftFrom(state, at, length(tag));
    return true;
}

bool insertTagAfter(EffectTextEditState& state, const std::wstring& tag)
{
    const std::int32_t at = state.selectEnd;
    if (at < length(state.text) && state.text[at] == L'<') {
        if (const auto found = findTag(state.text, at); found && found->letter == tag[1]) {
            return false;
        }
    }
    // No shift is needed for the selection: it ends where the tag begins, so the tag stays
    // outside.
    insertAt(state, at, tag);
    return true;
}

// The tag pair around the selection gets the deltas before it and their negatives after it.
bool adjustTags(EffectTextEditState& state, const std::wstring& tag, const std::vector<std::int32_t>& deltas)
{
    if (!state.hasSelection()) {
        return false;
    }
    // With "abc" selected and deltas 5 and 0, the text becomes "<p+5,+0>abc<p-5,+0>". A second
    // identical call finds both tags and makes them +10 and -10.
    insertTagBefore(state, tag);
    insertTagAfter(state, tag);
    const wchar_t letter = tag[1];
    for (std::size_t n = 0; n < deltas.size(); ++n) {
        // Read again for each field, because a longer number, such as +5 growing to +10, pushes
        // the selection one place right. The position before it is the ">" of the opening tag.
        const std::int32_t at = state.selectBegin;
        shiftFrom(state, at, addTagValue(state.text, letter, static_cast<std::int32_t>(n), deltas[n], at - 1));
    }
    for (std::size_t n = 0; n < deltas.size(); ++n) {
        addTagValue(state.text, letter, static_cast<std::int32_t>(n), -deltas[n], state.selectEnd);
    }
    return true;
}

std::wstring withLineFeeds(std::wstring text)
{
    System::replaceAll(text, L"\\n", L"\n");
    return text;
}

// Bytes that are not valid UTF-8 give an empty field; the snippet entry itself is still kept.
std::wstring fieldText(const std::string& bytes)
{
    return Platform::Os::isValidUtf8(bytes) ? Platform::Os::decodeUtf8(bytes) : std::wstring();
}

}  // namespace

std::optional<EffectTextTag> findTag(const std::wstring& text, std::int32_t position)
{
    const std::int32_t size = length(text);
    if (position < 0 || position >= size) {
        return std::nullopt;
    }
    std::int32_t begin = position;
    // A ">" ends the search only when it is not the starting character, so a position on the
    // closing bracket still finds its tag. In "a<s+5>b", position 5 gives begin 1 and end 5, while
    // position 6 gives no tag.
    while (begin > 0 && !isControl(text[begin]) && text[begin] != L'<' && (text[begin] != L'>' || begin == position)) {
        --begin;
    }
    if (text[begin] != L'<') {
        return std::nullopt;
    }
    std::int32_t end = position;
    while (end < size - 1 && !isControl(text[end]) && text[end] != L'>' && (text[end] != L'<' || end == position)) {
        ++end;
    }
    // The second test rejects "<>", which has no letter to read.
    if (text[end] != L'>' || end <= begin + 1) {
        return std::nullopt;
    }
    return EffectTextTag{begin, end, text[begin + 1]};
}

void insertTag(EffectTextEditState& state, const std::wstring& open, const std::wstring& close)
{
    std::int32_t wrapped = 0;
    if (state.hasSelection()) {
        if (!close.empty()) {
            // The close text goes in first, while both selection ends are still valid; inserting
            // the open text first would move selectEnd. Without a selection, close is ignored.
            insertAt(state, state.selectEnd, close);
            wrapped = state.selectEnd - state.selectBegin;
        }
        insertAt(state, state.selectBegin, open);
        state.caret = state.selectBegin;
    } else {
        insertAt(state, state.caret, open);
    }
    state.anchor = state.caret;
    const std::int32_t caret = state.caret;
    const std::int32_t size = length(open);
    static const std::wregex kParameterTag(L"^<[#@$srwcp].*>$");
    static const std::wregex kLongTag(L"^<[gt].+>$");
    static const std::wregex kScriptTag(L"^<\\?[^<>]*\\?>$");
    static const std::wregex kCommentTag(L"^<//[^<>]*//>$");
    static const std::wregex kWrappedClose(L"^<![^<>]*>.*</>$");
    std::int32_t first = caret;
    std::int32_t last = caret + size;
    bool move = true;
    // The patterns are tried in order, so an open tag with a parameter gets that parameter
    // selected even when it wrapped text. For "<s+0>" at 0 the range is 2 to 4, the "+0" without
    // the bracket.
    if (std::regex_match(open, kParameterTag)) {
        first = caret + 2;
        last = first + size - 3;
    } else if (std::regex_match(open, kLongTag)) {
        first = caret + 3;
        last = first + size - 4;
    } else if (std::regex_match(open, kScriptTag)) {
        first = caret + 2;
        last = first + size - 4;
    } else if (std::regex_match(open, kCommentTag)) {
        first = caret + 3;
        last = first + size - 6;
    } else if (wrapped > 0 && open == L"</>" && std::regex_match(close, kWrappedClose)) {
        // The 6 is the "</>" before the wrapped text plus the first three characters of close.
        // Wrapping "ab" at 0 with "<!></>" gives "</>ab<!></>" and puts the caret at 8, between
        // the last two tags.
        first = caret + wrapped + 6;
        last = first + length(close) - 6;
    } else if (wrapped > 0) {
        first = caret + size;
        last = first + wrapped;
    } else {
        move = false;
    }
    state.selectBegin = std::min(first, last);
    state.selectEnd = std::max(first, last);
    if (move) {
        state.caret = first;
        state.anchor = first;
    }
}

bool selectTagField(EffectTextEditState& state)
{
    const auto tag = findTag(state.text, state.caret);
    if (!tag) {
        return false;
    }
    const auto fields = fieldsOf(state.text, *tag);
    const std::int32_t from = tag->begin + 2;
    std::size_t index = 0;
    // The commas before the caret give the field index. In "<s20,abc>" a caret at 6 gives index 1
    // and selects [5,8); a caret at 3 gives index 0, which "s" does not allow, and the state stays
    // unchanged.
    for (std::int32_t i = from; i < std::min(state.caret, tag->end); ++i) {
        if (state.text[i] == L',') {
            ++index;
        }
    }
    if (!fieldAllowed(tag->letter, index) || index >= fields.size()) {
        return false;
    }
    state.selectBegin = state.anchor = fields[index].first;
    state.selectEnd = state.caret = fields[index].second;
    return true;
}

std::int32_t addTagValue(std::wstring& text, wchar_t letter, std::int32_t n, std::int32_t delta, std::int32_t position)
{
    const auto tag = findTag(text, position);
    if (!tag || tag->letter != letter) {
        return 0;
    }
    const auto fields = fieldsOf(text, *tag);
    const auto [begin, end] = fields[std::min<std::size_t>(static_cast<std::size_t>(n), fields.size() - 1)];
    const std::wstring field = text.substr(begin, end - begin);
    // Only a field with a leading sign is relative; an absolute value such as "20" is left alone.
    if (field.empty() || (field[0] != L'+' && field[0] != L'-')) {
        return 0;
    }
    wchar_t* stop = nullptr;
    errno = 0;
    const long long value = std::wcstoll(field.c_str(), &stop, 10);
    const long long sum = value + delta;
    // The number has to fill the whole field, so "+1.5" or a lone sign changes nothing.
    if (errno != 0 || stop != field.c_str() + field.size() || field.size() < 2
        || sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    // The sign is written even for zero and positive sums, since the next call would otherwise
    // take the field for an absolute value. Adding 1 to "+9" writes "+10" and returns 1.
    const std::wstring replaced = (sum < 0 ? L"" : L"+") + std::to_wstring(sum);
    text.replace(begin, end - begin, replaced);
    return length(replaced) - length(field);
}

bool adjustPositionTag(EffectTextEditState& state, std::int32_t dx, std::int32_t dy)
{
    // The two fields of the tag match the order of the deltas, dx first.
    return adjustTags(state, L"<p+0,+0>", {dx, dy});
}

bool adjustSizeTag(EffectTextEditState& state, std::int32_t delta)
{
    return adjustTags(state, L"<s+0>", {delta});
}

std::vector<EffectTextWordEntry> parseWordList(std::string_view bytes)
{
    std::vector<EffectTextWordEntry> entries;
    for (std::string line : System::split(std::string(bytes), '\n')) {
        // Files with CRLF line ends leave a "\r" on each line, which would otherwise end up in the
        // last field.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        const std::vector<std::string> parts = System::split(line, '|');
        if (parts.size() < 2) {
            continue;
        }
        EffectTextWordEntry entry;
        entry.label = fieldText(parts[0]);
        entry.text = withLineFeeds(fieldText(parts[1]));
        if (parts.size() == 2) {
            // With two fields, the first "{}" marks where a selection goes: "<b>{}</b>" gives
            // before "<b>", after "</b>" and text "<b></b>". Further marks are just removed.
            const std::size_t mark = entry.text.find(L"{}");
            if (mark != std::wstring::npos) {
                entry.before = entry.text.substr(0, mark);
                entry.after = entry.text.substr(mark + 2);
                System::replaceAll(entry.text, L"{}", L"");
                System::replaceAll(entry.before, L"{}", L"");
                System::replaceAll(entry.after, L"{}", L"");
            }
        } else {
            // With three or more fields the third is the closing text; before stays empty, "{}" is
            // kept as written and later fields are ignored.
            entry.after = withLineFeeds(fieldText(parts[2]));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace Component::EffectTextAssist
