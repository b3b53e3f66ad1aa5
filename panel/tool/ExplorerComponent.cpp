#include "panel/tool/ExplorerComponent.h"

namespace Component {

ExplorerComponent::ExplorerComponent(int index) : index_(index) {}
ExplorerComponent::~ExplorerComponent() = default;

}  // namespace Component
