#include "panel/property/SettingComponent.h"

#include "core/Singleton.h"
#include "project/Object.h"

namespace Component {

SettingComponent::SettingComponent()
    : Window::WindowClientRenderTarget(L"オブジェクト設定", "Window.setting",
                                       Window::PlacementRecord{0.8f, 0.3f, 1.0f, 0.7f, 1, true}, 1)
{
    acceptContextMenu = 1;
}

SettingComponent::~SettingComponent() = default;

void SettingComponent::forgetSectionState() {}

void SettingComponent::rebuildBlocks() {}

bool SettingComponent::showsObject() const
{
    return false;
}

void SettingComponent::refreshBlocks() {}

void SettingComponent::procPaint()
{
    paintBackground();
}

void SettingComponent::recreateClient(bool visible)
{
    System::Singleton<SettingComponent>::recreateInstance(visible);
}

}  // namespace Component
