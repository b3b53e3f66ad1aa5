#include "panel/preview/PreviewEditComponent.h"

namespace Component {

PreviewEditComponent::PreviewEditComponent() = default;
PreviewEditComponent::~PreviewEditComponent() = default;

}  // namespace Component
