/*
 * Keeps a colour space and a range as numbers and stores them as one short text. The space is
 * written by entry name and looked up again on reading, while the range is written as a plain
 * number after a comma.
 */
#include "effect/item/EffectItemYUV.h"

#include "core/StandardConversion.h"
#include "core/Text.h"
#include "effect/YuvEntryList.h"

#include <stdexcept>

namespace Effect {

EffectItemYUV::EffectItemYUV(std::vector<EffectItem*>& owner, const std::wstring& name)
    : EffectItem(owner, EffectItemType::YUV, name)
{
}

EffectItemYUV::EffectItemYUV(const EffectItemYUV& source)
    : EffectItem(source, source.typeCode), colorSpace(source.colorSpace), colorRange(source.colorRange)
{
}

void EffectItemYUV::assign(const EffectItem& other)
{
    const auto& source = to<EffectItemYUV>(other);
    colorSpace = source.colorSpace;
    colorRange = source.colorRange;
}

bool EffectItemYUV::equals(const EffectItem& other) const
{
    const auto& source = to<EffectItemYUV>(other);
    return colorSpace == source.colorSpace && colorRange == source.colorRange;
}

std::unique_ptr<EffectItem> EffectItemYUV::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemYUV(*this));
}

std::string EffectItemYUV::toString() const
{
    if (colorSpace == 0 && colorRange == 0) {
        return std::string();
    }
    std::string text;
    // Entries count from 1 in the item but from 0 in the list, so colour space 2 writes the name
    // at index 1.
    if (colorSpace >= 1 && static_cast<std::size_t>(colorSpace) <= YuvEntryList::getCount()) {
        text = System::wideToUtf8(YuvEntryList::getName(static_cast<std::size_t>(colorSpace) - 1));
    } else if (colorSpace != 0) {
        text = System::wideToUtf8(L"自動");
    }
    // A range without a colour space gives text such as ",1"; fromString() finds an empty first
    // part and leaves the space at 0.
    if (colorRange != 0) {
        text += ',' + std::to_string(colorRange);
    }
    return text;
}

void EffectItemYUV::fromString(const std::string& text)
{
    // Resetting first means that a part absent from the text reads as 0 instead of keeping its
    // earlier value.
    colorSpace = 0;
    colorRange = 0;
    if (text.empty()) {
        return;
    }
    const std::size_t comma = text.find(',');
    const std::string first = text.substr(0, comma);
    if (!first.empty()) {
        // Adding 1 restores the item's count and turns the -1 of an unknown name into 0.
        colorSpace = YuvEntryList::findIndex(System::utf8ToWide(first)) + 1;
    }
    if (comma == std::string::npos) {
        return;
    }
    const std::size_t end = text.find(',', comma + 1);
    // The range ends at a second comma, so anything after that is ignored.
    const std::string second = text.substr(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1);
    try {
        colorRange = System::stoi(second);
    } catch (const std::logic_error&) {
        colorRange = 0;
    }
}

}  // namespace Effect
