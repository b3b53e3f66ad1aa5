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
class EffectSetting;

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
// The label row of a group (item null: the leading rows of the effect) and the row that ends one.
std::shared_ptr<EffectItemBaseControl> makeGroupLabel(EffectSetting& block, Effect::EffectBase& owner,
                                                      Effect::EffectItem* item);
std::shared_ptr<EffectItemBaseControl> makeGroupTerminate(EffectSetting& block, Effect::EffectBase& owner);
// The effect's name as the header shows it, translated while a language is active.
std::wstring displayName(Effect::EffectBase& effect);

}  // namespace EffectSettingRows

}  // namespace Component
