#include "panel/tool/SceneListComponent.h"

#include "core/Singleton.h"

namespace Component {

SceneListComponent::SceneListComponent()
    : Window::WindowClientRenderTarget(L"シーンリスト", "Window.scene.list",
                                       Window::PlacementRecord{0.0f, 0.7f, 0.2f, 1.0f, 0, true}, 1)
{
    acceptContextMenu = 1;
}

SceneListComponent::~SceneListComponent() = default;

void SceneListComponent::procPaint()
{
    paintBackground();
}

void SceneListComponent::recreateClient(bool visible)
{
    System::Singleton<SceneListComponent>::recreateInstance(visible);
}

}  // namespace Component
