#include "panel/tool/ExplorerComponent.h"

#include <string>

namespace Component {

ExplorerComponent::ExplorerComponent(int index)
    : Window::WindowClientRenderTarget(L"メディアエクスプローラー:" + std::to_wstring(index + 1),
                                       "Window.explorer:" + std::to_string(index + 1),
                                       Window::PlacementRecord{0.0f, 0.0f, 0.2f, 0.7f, 0, index == 0}, 0),
      index_(index)
{
    acceptContextMenu = 1;
}

ExplorerComponent::~ExplorerComponent() = default;

void ExplorerComponent::procPaint()
{
    paintBackground();
}

void ExplorerComponent::recreateClient(bool visible)
{
    setVisible(visible);
}

}  // namespace Component
