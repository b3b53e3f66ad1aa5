/*
 * Stores one wide string and converts it to UTF-8 on writing and back on reading. No escaping
 * takes place, so a line break in the value would reach the written text as it is; EffectItemText
 * is the item that escapes them.
 */
#include "effect/item/EffectItemString.h"

#include "core/Text.h"
#include "effect/item/EffectItemControlHook.h"

namespace Effect {

EffectItemString::EffectItemString(std::vector<EffectItem*>& owner, const std::wstring& name,
                                   const std::wstring& value, std::uint8_t typeCode)
    : EffectItem(owner, typeCode, name), value(value)
{
}

// Passes on the source's type code instead of the default, so a clone of an item built with
// another code keeps that code.
EffectItemString::EffectItemString(const EffectItemString& source)
    : EffectItem(source, source.typeCode), value(source.value)
{
}

void EffectItemString::assign(const EffectItem& other)
{
    value = to<EffectItemString>(other).value;
}

bool EffectItemString::equals(const EffectItem& other) const
{
    return value == to<EffectItemString>(other).value;
}

std::unique_ptr<EffectItem> EffectItemString::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemString(*this));
}

std::string EffectItemString::toString() const
{
    return System::wideToUtf8(value);
}

void EffectItemString::fromString(const std::string& text)
{
    value = System::utf8ToWide(text);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemString::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::String, block, rows, effect, *this);
}

}  // namespace Effect
