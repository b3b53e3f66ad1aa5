#include "panel/preview/ScenePreviewComponent.h"

namespace Component {

ScenePreviewComponent::ScenePreviewComponent() = default;
ScenePreviewComponent::~ScenePreviewComponent() = default;

}  // namespace Component
