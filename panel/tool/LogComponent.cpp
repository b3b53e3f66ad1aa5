#include "panel/tool/LogComponent.h"

#include "core/Singleton.h"

namespace Component {

LogComponent::LogComponent()
    : Window::WindowClientRenderTarget(L"ログ表示", "Window.log",
                                       Window::PlacementRecord{0.0f, 0.7f, 1.0f, 1.0f, 4, false}, 1)
{
    acceptContextMenu = 1;
}

LogComponent::~LogComponent() = default;

void LogComponent::procPaint()
{
    paintBackground();
}

void LogComponent::recreateClient(bool visible)
{
    System::Singleton<LogComponent>::recreateInstance(visible);
}

}  // namespace Component
