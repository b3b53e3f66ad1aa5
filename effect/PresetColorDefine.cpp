/*
 * Turns a named colour into a menu entry that keeps its own copies of the colour and its name.
 */
#include "effect/PresetColorDefine.h"

namespace Effect {

PresetColorDefine::PresetColorDefine(const NamedColor& color, std::int32_t order)
    : MenuDefineBase("Color", color.name, order, std::wstring(), true), namedColor(color), displayName(color.name)
{
}

PresetColorDefine::~PresetColorDefine() = default;

std::wstring PresetColorDefine::getName() const
{
    return displayName;
}

}  // namespace Effect
