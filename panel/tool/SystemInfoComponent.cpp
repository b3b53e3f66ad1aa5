#include "panel/tool/SystemInfoComponent.h"

namespace Component {

SystemInfoComponent::SystemInfoComponent() = default;
SystemInfoComponent::~SystemInfoComponent() = default;

}  // namespace Component
