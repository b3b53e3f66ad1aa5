#include "panel/property/EffectSettingRows.h"

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "panel/property/EffectItemBaseControl.h"

namespace Component::EffectSettingRows {

Effect::EffectItem* itemOf(EffectItemBaseControl& row)
{
    return &row.item;
}

SettingComponent::RowExtent extentOf(EffectItemBaseControl&)
{
    return {0, 1.0f};
}

void place(EffectItemBaseControl&, std::int32_t) {}

void updateValue(EffectItemBaseControl&) {}

void updateSection(EffectItemBaseControl&) {}

void updateFile(EffectItemBaseControl&, const std::wstring&) {}

void paint(EffectItemBaseControl&) {}

std::shared_ptr<EffectItemBaseControl> makeGroupLabel(EffectSetting&, Effect::EffectBase&, Effect::EffectItem*)
{
    return nullptr;
}

std::shared_ptr<EffectItemBaseControl> makeGroupTerminate(EffectSetting&, Effect::EffectBase&)
{
    return nullptr;
}

std::wstring displayName(Effect::EffectBase& effect)
{
    const std::wstring name = effect.getDisplayName();
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return name;
    }
    return translate->translateEffect(name, std::wstring(effect.name));
}

}  // namespace Component::EffectSettingRows
