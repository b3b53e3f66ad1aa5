#include "panel/property/SettingComponent.h"

namespace Component {

SettingComponent::SettingComponent() = default;
SettingComponent::~SettingComponent() = default;

void SettingComponent::forgetSectionState() {}

void SettingComponent::rebuildBlocks() {}

bool SettingComponent::showsObject() const
{
    return false;
}

void SettingComponent::refreshBlocks() {}

}  // namespace Component
