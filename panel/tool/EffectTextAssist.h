#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Component {

// The text editor's text and selection as the input assistance edits them; the panel copies
// them in and out of its editor. The selection is ordered.
struct EffectTextEditState {
    std::wstring text;
    std::int32_t caret = 0;
    std::int32_t anchor = 0;
    std::int32_t selectBegin = 0;
    std::int32_t selectEnd = 0;

    bool hasSelection() const { return selectBegin < selectEnd; }
};

// A tag of a text object from its "<" to its ">" on one line.
struct EffectTextTag {
    std::int32_t begin = 0;
    std::int32_t end = 0;
    wchar_t letter = 0;
};

// A snippet of the snippet menu.
struct EffectTextWordEntry {
    std::wstring label;
    std::wstring text;
    std::wstring after;
    std::wstring before;
};

namespace EffectTextAssist {

std::optional<EffectTextTag> findTag(const std::wstring& text, std::int32_t position);
// Inserts the open text (wrapping the selection with close when there is one) and selects what
// the user edits next: a tag's parameter, the wrapped text or the inserted text.
void insertTag(EffectTextEditState& state, const std::wstring& open, const std::wstring& close);
// Selects the field of the tag around the caret when its index is allowed for the tag's
// letter (the letter's pop-up serves it); false when there is no such field.
bool selectTagField(EffectTextEditState& state);
// Adds delta to the relative field n of the tag with the letter around the position (fewer
// fields: the last); returns the change of the text length.
std::int32_t addTagValue(std::wstring& text, wchar_t letter, std::int32_t n, std::int32_t delta, std::int32_t position);
// Both need a selection; false when there is none. Repeated calls accumulate in one tag pair.
bool adjustPositionTag(EffectTextEditState& state, std::int32_t dx, std::int32_t dy);
bool adjustSizeTag(EffectTextEditState& state, std::int32_t delta);
// The snippet file's lines in order; lines that give no snippet are skipped.
std::vector<EffectTextWordEntry> parseWordList(std::string_view bytes);

}  // namespace EffectTextAssist

}  // namespace Component
