#include "panel/timeline/EditComponent.h"

#include "core/Singleton.h"

namespace Component {

EditComponent::EditComponent()
    : Window::WindowClientRenderTarget(L"レイヤー編集", "Window.edit",
                                       Window::PlacementRecord{0.2f, 0.7f, 0.5f, 1.0f, 3, true}, 1)
{
    acceptContextMenu = 1;
}

EditComponent::~EditComponent() = default;

void EditComponent::procPaint()
{
    paintBackground();
}

void EditComponent::recreateClient(bool visible)
{
    System::Singleton<EditComponent>::recreateInstance(visible);
}

}  // namespace Component
