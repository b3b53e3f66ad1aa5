#include "panel/tool/StatusComponent.h"

namespace Component {

StatusComponent::StatusComponent() = default;
StatusComponent::~StatusComponent() = default;

}  // namespace Component
