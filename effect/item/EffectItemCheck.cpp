/*
 * Implements the on/off parameter and the base for its variants. A variant passes its own type
 * code to the protected constructor and inherits value handling, text form and snapshots.
 */
#include "effect/item/EffectItemCheck.h"

#include "core/StandardConversion.h"
#include "effect/item/EffectItemControlHook.h"

namespace Effect {

EffectItemCheck::EffectItemCheck(std::vector<EffectItem*>& owner, const std::wstring& name, bool value, bool hasRow)
    : EffectItemCheck(owner, EffectItemType::Check, name, value, hasRow)
{
}

EffectItemCheck::EffectItemCheck(std::vector<EffectItem*>& owner, std::uint8_t typeCode, const std::wstring& name,
                                 bool value, bool hasRow)
    : EffectItem(owner, typeCode, name), value(value), hasRow(hasRow)
{
}

EffectItemCheck::EffectItemCheck(const EffectItemCheck& source)
    : EffectItem(source, source.typeCode), value(source.value), hasRow(source.hasRow)
{
}

void EffectItemCheck::assign(const EffectItem& other)
{
    // Only the value is taken over. The cast accepts derived checks too, so a plain snapshot can
    // be assigned back to a variant.
    value = to<EffectItemCheck>(other).value;
}

bool EffectItemCheck::equals(const EffectItem& other) const
{
    return value == to<EffectItemCheck>(other).value;
}

std::unique_ptr<EffectItem> EffectItemCheck::clone() const
{
    // Called on a derived check, this copies just the base part, so extra fields such as a
    // button's left and right are not in the snapshot.
    return std::unique_ptr<EffectItem>(new EffectItemCheck(*this));
}

std::string EffectItemCheck::toString() const
{
    return value ? "1" : "0";
}

void EffectItemCheck::fromString(const std::string& text)
{
    // Any nonzero number counts as on, so "2" reads as true and is written back as "1".
    value = System::stoi(text) != 0;
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemCheck::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    if (!hasRow) {
        return {};
    }
    return EffectItemControlHook::make(ItemControlKind::Check, block, rows, effect, *this);
}

}  // namespace Effect
