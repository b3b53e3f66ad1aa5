#include "panel/tool/LogComponent.h"

namespace Component {

LogComponent::LogComponent() = default;
LogComponent::~LogComponent() = default;

}  // namespace Component
