/*
 * Passes a block's calls straight on to the row it names and keeps no state between them. Only the
 * header name involves a decision, between the plain and the translated text.
 */
#include "panel/property/EffectSettingRows.h"

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "panel/property/EffectItemBaseControl.h"

namespace Component::EffectSettingRows {

Effect::EffectItem* itemOf(EffectItemBaseControl& row)
{
    return row.getItem();
}

SettingComponent::RowExtent extentOf(EffectItemBaseControl& row)
{
    return {row.layoutHeight, row.rangeEnd};
}

void place(EffectItemBaseControl& row, std::int32_t y)
{
    row.layoutX = 0;
    row.layoutY = y;
    row.layoutWidth = 0;
    // Applies the layout fields set above, so it has to come after them.
    row.updateRect();
}

void updateValue(EffectItemBaseControl& row)
{
    row.updateValue();
}

void updateSection(EffectItemBaseControl& row)
{
    row.updateSection();
}

void updateFile(EffectItemBaseControl& row, const std::wstring& path)
{
    row.updateFile(path);
}

void paint(EffectItemBaseControl& row)
{
    row.procPaint();
}

std::wstring displayName(Effect::EffectBase& effect)
{
    const std::wstring name = effect.getDisplayName();
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    // Without a service or an active language the display name is used as it is; the lookup
    // otherwise gets both it and effect.name.
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return name;
    }
    return translate->translateEffect(name, std::wstring(effect.name));
}

}  // namespace Component::EffectSettingRows
