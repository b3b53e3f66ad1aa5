#include "panel/tool/LayerSettingComponent.h"

namespace Component {

LayerSettingComponent::LayerSettingComponent() = default;
LayerSettingComponent::~LayerSettingComponent() = default;

}  // namespace Component
