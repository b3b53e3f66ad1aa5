#include "panel/tool/EffectTimeSettingComponent.h"

namespace Component {

EffectTimeSettingComponent::EffectTimeSettingComponent() = default;
EffectTimeSettingComponent::~EffectTimeSettingComponent() = default;

}  // namespace Component
