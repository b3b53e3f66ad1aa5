/*
 * Builds a separator row from a small line icon and a caption beside it, with no editing logic.
 * The caption is the item's name, passed through the translation service under the effect's name
 * when that service exists and is active, and used unchanged otherwise.
 */
#include "panel/property/EffectItemSeparatorControl.h"

#include <vector>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItem.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/TextControl.h"

namespace Component {

namespace {

// A short rule across the middle.
const Media::Icon& separatorIcon()
{
    static const std::vector<Media::IconLine> lines = {{0.25f, 0.5f, 0.75f, 0.5f, 0.08f}};
    // The icon keeps a pointer to lines, and the control keeps a pointer to the icon, so both are
    // static and last until the program ends.
    static const Media::Icon icon{nullptr, nullptr, &lines};
    return icon;
}

}  // namespace

// The caption starts at the icon's width plus 2, leaving a small gap between them.
EffectItemSeparatorControl::EffectItemSeparatorControl(EffectSetting* block, Window::WindowControlList& rows,
                                                       const std::shared_ptr<Effect::EffectBase>& effect,
                                                       Effect::EffectItem& item, std::int32_t height)
    : EffectItemBaseControl(block, rows, effect, height),
      separator(item),
      icon(addChild<Control::IconButtonControl>(0, 0, Setting::Metric::settingItemHeight, 0)),
      caption(addChild<Control::TextControl>(Setting::Metric::settingItemHeight + 2, 0, 0, 0,
                                             makeCaption(item, *effect), 0))
{
    icon.icon = &separatorIcon();
}

std::wstring EffectItemSeparatorControl::makeCaption(const Effect::EffectItem& item, const Effect::EffectBase& effect)
{
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return item.name;
    }
    return translate->translateEffect(item.name, effect.name);
}

}  // namespace Component
