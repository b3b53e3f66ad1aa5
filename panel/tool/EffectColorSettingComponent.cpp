#include "panel/tool/EffectColorSettingComponent.h"

namespace Component {

EffectColorSettingComponent::EffectColorSettingComponent() = default;
EffectColorSettingComponent::~EffectColorSettingComponent() = default;

void EffectColorSettingComponent::refreshColor() {}

}  // namespace Component
