#include "panel/tool/SceneListComponent.h"

namespace Component {

SceneListComponent::SceneListComponent() = default;
SceneListComponent::~SceneListComponent() = default;

}  // namespace Component
