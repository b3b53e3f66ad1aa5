#include "panel/tool/ObjectListComponent.h"

#include "core/Singleton.h"

namespace Component {

ObjectListComponent::ObjectListComponent()
    : Window::WindowClientRenderTarget(L"オブジェクトリスト", "Window.object.list",
                                       Window::PlacementRecord{0.8f, 0.0f, 1.0f, 0.3f, 1, true}, 1)
{
    acceptContextMenu = 1;
}

ObjectListComponent::~ObjectListComponent() = default;

void ObjectListComponent::procPaint()
{
    paintBackground();
}

void ObjectListComponent::recreateClient(bool visible)
{
    System::Singleton<ObjectListComponent>::recreateInstance(visible);
}

}  // namespace Component
