#include "panel/tool/EffectTimeSettingComponent.h"

namespace Component {

EffectTimeSettingComponent::EffectTimeSettingComponent() = default;
EffectTimeSettingComponent::~EffectTimeSettingComponent() = default;

void EffectTimeSettingComponent::refreshTimeSetting(const std::shared_ptr<Edit::Object>&) {}

}  // namespace Component
