#include "panel/tool/ObjectListComponent.h"

namespace Component {

ObjectListComponent::ObjectListComponent() = default;
ObjectListComponent::~ObjectListComponent() = default;

}  // namespace Component
