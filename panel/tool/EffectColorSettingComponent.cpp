#include "panel/tool/EffectColorSettingComponent.h"

namespace Component {

EffectColorSettingComponent::EffectColorSettingComponent() = default;
EffectColorSettingComponent::~EffectColorSettingComponent() = default;

}  // namespace Component
