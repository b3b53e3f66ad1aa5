#pragma once

#include <memory>
#include <string>

#include "panel/property/SettingComponent.h"

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Component {

class EffectItemBaseControl;

// How a block drives its rows: the one place that knows the row base's operations.
namespace EffectSettingRows {

Effect::EffectItem* itemOf(EffectItemBaseControl& row);
SettingComponent::RowExtent extentOf(EffectItemBaseControl& row);
// Puts the row at y of the block, stretched over its width.
void place(EffectItemBaseControl& row, std::int32_t y);
void updateValue(EffectItemBaseControl& row);
void updateSection(EffectItemBaseControl& row);
void updateFile(EffectItemBaseControl& row, const std::wstring& path);
void paint(EffectItemBaseControl& row);
// The effect's name as the header shows it, translated while a language is active.
std::wstring displayName(Effect::EffectBase& effect);

}  // namespace EffectSettingRows

}  // namespace Component
