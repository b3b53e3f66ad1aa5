/*
 * Implements an on/off parameter with one state per section of an object. The states are stored in
 * section order and written as a comma-separated list. When sections are cut, removed or
 * recounted, the matching method reshapes the list so that its states stay aligned with them.
 */
#include "effect/item/EffectItemCheckSection.h"

#include "core/StandardConversion.h"
#include "effect/item/EffectItemControlHook.h"

#include <algorithm>

namespace Effect {

EffectItemCheckSection::EffectItemCheckSection(std::vector<EffectItem*>& owner, const std::wstring& name, bool value)
    : EffectItem(owner, EffectItemType::CheckSection, name), values{value}
{
}

EffectItemCheckSection::EffectItemCheckSection(const EffectItemCheckSection& source)
    : EffectItem(source, source.typeCode), values(source.values)
{
}

void EffectItemCheckSection::assign(const EffectItem& other)
{
    values = to<EffectItemCheckSection>(other).values;
}

bool EffectItemCheckSection::equals(const EffectItem& other) const
{
    return values == to<EffectItemCheckSection>(other).values;
}

std::unique_ptr<EffectItem> EffectItemCheckSection::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemCheckSection(*this));
}

std::string EffectItemCheckSection::toString() const
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += values[i] ? '1' : '0';
    }
    return text;
}

void EffectItemCheckSection::fromString(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t begin = 0;
    // Splits so that there is one more field than commas: "1,0,1" gives three, "1," gives two with
    // the last empty, and an empty text still gives one.
    for (;;) {
        const std::size_t comma = text.find(',', begin);
        fields.push_back(text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (comma == std::string::npos) {
            break;
        }
        begin = comma + 1;
    }
    values.resize(fields.size(), false);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // A NaN compares unequal to 0 and so counts as on.
        values[i] = System::stod(fields[i]) != 0.0;
    }
}

void EffectItemCheckSection::insertSection(std::int32_t index, const SectionValueMap&)
{
    // Must come before the clamp, whose upper bound would be -1 for an empty list, below its lower
    // bound.
    if (values.empty()) {
        return;
    }
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<std::int32_t>(values.size()) - 1));
    const bool state = values[at];
    // The cut section's state is repeated after it, so both halves keep it: 1,0 cut at index 0
    // becomes 1,1,0. An index of 9 is clamped to the last section and gives 1,0,0.
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(at) + 1, state);
}

void EffectItemCheckSection::removeSection(std::int32_t index)
{
    if (values.empty()) {
        return;
    }
    // An index out of range removes the nearest end entry; removing the last remaining one leaves
    // the list empty.
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<std::int32_t>(values.size()) - 1));
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
}

void EffectItemCheckSection::setSectionCount(std::int32_t count)
{
    // A negative count is treated as zero, as the cast would otherwise turn it into a huge size.
    const auto wanted = static_cast<std::size_t>(std::max(count, 0));
    if (wanted == values.size()) {
        return;
    }
    const bool last = values.empty() ? false : values.back();
    // New sections continue the last state, or are off if there was none: 1,0 grown to four
    // becomes 1,0,0,0. Shrinking drops states from the end.
    values.resize(wanted, last);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemCheckSection::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::CheckSection, block, rows, effect, *this);
}

}  // namespace Effect
