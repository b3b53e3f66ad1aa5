/*
 * Holds one integer parameter of an effect with its default, bounds and label. No method here
 * checks the value against minimum and maximum, so an out-of-range number survives loading,
 * assigning and saving. Text and equality carry the value alone, while assign also takes the
 * default and bounds. The type code decides which row control is built.
 */
#include "effect/item/EffectItemInteger.h"

#include "core/StandardConversion.h"
#include "effect/item/EffectItemControlHook.h"

namespace Effect {

EffectItemInteger::EffectItemInteger(std::vector<EffectItem*>& owner, const std::wstring& name, std::int32_t value,
                                     std::int32_t minimum, std::int32_t maximum, bool hasRow, std::uint8_t typeCode,
                                     const wchar_t* label)
    : EffectItem(owner, typeCode, name), value(value), defaultValue(value), minimum(minimum), maximum(maximum),
      label(label), hasRow(hasRow)
{
}

EffectItemInteger::EffectItemInteger(const EffectItemInteger& source)
    : EffectItem(source, source.typeCode), value(source.value), defaultValue(source.defaultValue),
      minimum(source.minimum), maximum(source.maximum), label(source.label), hasRow(source.hasRow)
{
}

void EffectItemInteger::assign(const EffectItem& other)
{
    const EffectItemInteger& source = to<EffectItemInteger>(other);
    // The label, hasRow and type code stay as this item was constructed.
    value = source.value;
    defaultValue = source.defaultValue;
    minimum = source.minimum;
    maximum = source.maximum;
}

bool EffectItemInteger::equals(const EffectItem& other) const
{
    return value == to<EffectItemInteger>(other).value;
}

std::unique_ptr<EffectItem> EffectItemInteger::clone() const
{
    // Plain new is needed because std::make_unique cannot reach the protected copy constructor.
    return std::unique_ptr<EffectItem>(new EffectItemInteger(*this));
}

std::string EffectItemInteger::toString() const
{
    return std::to_string(value);
}

void EffectItemInteger::fromString(const std::string& text)
{
    value = System::stoi(text);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemInteger::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    // The hidden type code suppresses the row even when hasRow is true, so callers must accept an
    // empty pointer.
    if (!hasRow || typeCode == EffectItemType::HiddenInteger) {
        return {};
    }
    const ItemControlKind kind =
        typeCode == EffectItemType::LayerRange ? ItemControlKind::LayerRange : ItemControlKind::Integer;
    return EffectItemControlHook::make(kind, block, rows, effect, *this);
}

}  // namespace Effect
