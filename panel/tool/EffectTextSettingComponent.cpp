#include "panel/tool/EffectTextSettingComponent.h"

namespace Component {

EffectTextSettingComponent::EffectTextSettingComponent() = default;
EffectTextSettingComponent::~EffectTextSettingComponent() = default;

void EffectTextSettingComponent::refreshText() {}

}  // namespace Component
