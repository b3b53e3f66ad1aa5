/*
 * Stores single values into effect items, as the write step that rows hand to apply. List values
 * pass through one helper first, so an unknown key is replaced before it reaches the item.
 */
#include "panel/property/EffectItemControl.h"

#include "core/SelectList.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemComboFile.h"
#include "effect/item/EffectItemMaskSelect.h"
#include "effect/item/EffectItemSelect.h"

namespace Component::ItemStore {

namespace {

// With the keys 0, 1 and 5, a value of 3 is stored as 0.
std::int32_t validated(const System::SelectList& list, std::int32_t value)
{
    return list.containsValue(value) ? value : list.getFirstValue();
}

}  // namespace

void storeCheck(Effect::EffectItemCheck& item, bool value)
{
    item.value = value;
}

void storeSelect(Effect::EffectItemSelect& item, std::int32_t value)
{
    item.value = validated(*item.list, value);
}

void storeComboFile(Effect::EffectItemComboFile& item, std::int32_t index)
{
    item.path.clear();
    item.index = validated(*item.list, index);
}

void storeMaskSelect(Effect::EffectItemMaskSelect& item, std::int32_t figure)
{
    item.path.clear();
    // maskSourceName prefers a scene id of 0 or more to the figure, so an old id would hide the
    // new mask.
    item.sceneId = -1;
    item.figureIndex = validated(*item.figures, figure);
}

void storeColor(Effect::EffectItemColor& item, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    item.red = red;
    item.green = green;
    item.blue = blue;
    item.unset = false;
}

}  // namespace Component::ItemStore
