/*
 * Holds multi-line text and converts it between memory, the escaped file form and the older
 * hexadecimal form. It also supports compact snapshots: trimCommonParts() cuts a before and after
 * pair down to their differing middles and records the lengths cut off, and assign() later uses
 * those lengths to splice a middle back into a full text.
 */
#include "effect/item/EffectItemText.h"

#include "core/Text.h"
#include "effect/item/EffectItemControlHook.h"
#include "effect/item/HexText.h"

#include <algorithm>

namespace Effect {

EffectItemText::EffectItemText(std::vector<EffectItem*>& owner, const std::wstring& name, const std::wstring& text)
    : EffectItem(owner, EffectItemType::Text, name), text(text)
{
}

EffectItemText::EffectItemText(const EffectItemText& source)
    : EffectItem(source, source.typeCode), text(source.text), prefixLength(source.prefixLength),
      suffixLength(source.suffixLength)
{
}

void EffectItemText::assign(const EffectItem& other)
{
    const auto& source = to<EffectItemText>(other);
    // Both lengths are zero for an ordinary item and for a pair with nothing in common at either
    // end; in both cases the source holds the complete text.
    if (source.prefixLength == 0 && source.suffixLength == 0) {
        text = source.text;
        return;
    }
    const std::size_t prefix = std::min(static_cast<std::size_t>(source.prefixLength), text.size());
    // Limiting the suffix keeps the subtraction below from wrapping when the current text is
    // shorter. With "abXcd", a source "Y" and lengths 2 and 2, the result is "abYcd".
    const std::size_t suffix = std::min(static_cast<std::size_t>(source.suffixLength), text.size());
    text = text.substr(0, prefix) + source.text + text.substr(text.size() - suffix);
}

bool EffectItemText::equals(const EffectItem& other) const
{
    return text == to<EffectItemText>(other).text;
}

std::unique_ptr<EffectItem> EffectItemText::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemText(*this));
}

std::string EffectItemText::toString() const
{
    // Written as a terminated string: it ends at the first zero character.
    const std::wstring source(text.c_str());
    std::wstring escaped;
    escaped.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        const wchar_t c = source[i];
        if (c == L'\\') {
            escaped += L"\\\\";
        } else if (c == L'\r') {
            // Takes CR LF as one break. A lone CR is written the same way, so after reading back
            // every break is a single LF.
            if (i + 1 < source.size() && source[i + 1] == L'\n') {
                ++i;
            }
            escaped += L"\\n";
        } else if (c == L'\n') {
            escaped += L"\\n";
        } else {
            escaped += c;
        }
    }
    return System::wideToUtf8(escaped);
}

// Undoes toString() in place. A backslash before any other character, or at the very end, is kept
// as it stands.
void EffectItemText::fromString(const std::string& value)
{
    std::wstring result = System::utf8ToWide(value);
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (result[i] != L'\\') {
            continue;
        }
        if (i + 1 >= result.size()) {
            break;
        }
        if (result[i + 1] == L'\\') {
            // The remaining backslash stays at i and the loop steps past it, so two backslashes
            // followed by n become a backslash and the letter n, not a line break.
            result.erase(i + 1, 1);
        } else if (result[i + 1] == L'n') {
            result[i] = L'\n';
            result.erase(i + 1, 1);
        }
    }
    text = std::move(result);
}

void EffectItemText::loadVnjValue(const std::string& value, const std::wstring& key, const wchar_t* effectName,
                                  bool isNumber)
{
    if (key != L"text") {
        EffectItem::loadVnjValue(value, key, effectName, isNumber);
        return;
    }
    std::u16string units;
    // Leftover characters after the last full group of four are ignored. A bad group throws before
    // text is assigned, so the old text survives.
    for (std::size_t i = 0; i + 4 <= value.size(); i += 4) {
        units += readHexUnit(value, i);
    }
    text = utf16UnitsToWide(units);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemText::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::Text, block, rows, effect, *this);
}

void EffectItemText::trimCommonParts(EffectItemText& other)
{
    std::wstring& before = text;
    std::wstring& after = other.text;
    if (before.empty() || after.empty()) {
        return;
    }
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
        ++prefix;
    }
    // Equal texts stay whole with zero lengths, so assign() still replaces the full text.
    if (prefix == before.size() && prefix == after.size()) {
        return;
    }
    std::size_t suffix = 0;
    // The suffix may not reach into the prefix. For "aa" and "aaa" the prefix is 2 and the suffix
    // 0, which leaves "" and "a".
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    before = before.substr(prefix, before.size() - prefix - suffix);
    after = after.substr(prefix, after.size() - prefix - suffix);
    prefixLength = static_cast<std::int32_t>(prefix);
    suffixLength = static_cast<std::int32_t>(suffix);
    other.prefixLength = prefixLength;
    other.suffixLength = suffixLength;
}

}  // namespace Effect
