#include "panel/property/SettingComponent.h"

namespace Component {

SettingComponent::SettingComponent() = default;
SettingComponent::~SettingComponent() = default;

}  // namespace Component
