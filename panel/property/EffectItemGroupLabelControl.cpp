/*
 * Builds the row that heads a foldable group of property rows and the thin row that closes one. A
 * click on the head row or its icon flips the hidden flag of one effect item, and the block then
 * rebuilds its rows from that flag. The flag lives in the item, not in the row, so the fold state
 * outlasts the row that was clicked.
 */
#include "panel/property/EffectItemGroupLabelControl.h"

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItem.h"
#include "panel/property/EffectSetting.h"
#include "panel/property/EffectSettingHeader.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/RectControl.h"
#include "window/widget/TextControl.h"

namespace Component {

namespace {

std::int32_t itemHeight()
{
    // A metric of zero or less would leave the row without a usable height, so 22 stands in. The
    // head row is then 24 high and its icon 22 wide.
    return Setting::Metric::settingItemHeight > 0 ? Setting::Metric::settingItemHeight : 22;
}

// Whole, not cut at "::", translated in the effect's section.
std::wstring captionOf(const Effect::EffectBase& effect, const Effect::EffectItem* label)
{
    const std::wstring text = label != nullptr ? label->name : std::wstring(effect.name);
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return text;
    }
    return translate->translateEffect(text, std::wstring(effect.name));
}

}  // namespace

// With a null label the effect's first item carries the fold flag, so the effect must then hold at
// least one item.
EffectItemGroupLabelControl::EffectItemGroupLabelControl(EffectSetting& block,
                                                         const std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem* label)
    : EffectItemBaseControl(&block, block.rowControls, effect, itemHeight() + 2),
      owner(block),
      groupItem(label != nullptr ? label : effect->items.front()),
      iconSize(itemHeight())
{
    line = &addChild<Control::RectControl>(0, 0, 0, 1, &brushes->groupingSeparator);
    foldButton = &addChild<Control::IconButtonControl>(0, 1, iconSize, 0);
    foldButton->icon = &getFoldIcon(groupItem->hidden);
    foldButton->iconBrush = &brushes->text;
    foldButton->clickCallback = [this](Control::ButtonControl&) { toggle(); };
    caption = &addChild<Control::TextControl>(iconSize + 2, 1, 0, 0, captionOf(*effect, label), 0);
    clickCallback = [this] { toggle(); };
}

EffectItemGroupLabelControl::~EffectItemGroupLabelControl() = default;

void EffectItemGroupLabelControl::toggle()
{
    // The flag has to flip before the refold, because the rebuilt head row picks its fold icon
    // from it.
    groupItem->hidden = !groupItem->hidden;
    // The rebuild destroys this row: nothing of it is touched afterwards.
    owner.refold();
}

EffectItemGroupLabelTerminateControl::EffectItemGroupLabelTerminateControl(
    EffectSetting& block, const std::shared_ptr<Effect::EffectBase>& effect)
    : EffectItemBaseControl(&block, block.rowControls, effect, 3)
{
    valueArea->layoutHeight = 0;
    line = &addChild<Control::RectControl>(0, 0, 0, 1, &brushes->groupingSeparator);
}

}  // namespace Component
