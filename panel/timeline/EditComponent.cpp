#include "panel/timeline/EditComponent.h"

namespace Component {

EditComponent::EditComponent() = default;
EditComponent::~EditComponent() = default;

}  // namespace Component
