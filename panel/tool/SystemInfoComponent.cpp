#include "panel/tool/SystemInfoComponent.h"

#include "core/Singleton.h"

namespace Component {

SystemInfoComponent::SystemInfoComponent()
    : Window::WindowClientRenderTarget(L"システム情報", "Window.system.info",
                                       Window::PlacementRecord{0.0f, 0.7f, 1.0f, 1.0f, 4, false}, 1)
{
    acceptContextMenu = 1;
}

SystemInfoComponent::~SystemInfoComponent() = default;

void SystemInfoComponent::procPaint()
{
    paintBackground();
}

void SystemInfoComponent::recreateClient(bool visible)
{
    System::Singleton<SystemInfoComponent>::recreateInstance(visible);
}

}  // namespace Component
