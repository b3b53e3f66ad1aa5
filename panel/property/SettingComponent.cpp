#include "panel/property/SettingComponent.h"

#include "panel/property/EffectItemControlMaker.h"

namespace Component {

SettingComponent::SettingComponent()
{
    EffectItemControlMaker::install();
}

SettingComponent::~SettingComponent()
{
    EffectItemControlMaker::uninstall();
}

}  // namespace Component
