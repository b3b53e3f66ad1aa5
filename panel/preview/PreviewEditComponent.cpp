#include "panel/preview/PreviewEditComponent.h"

#include "core/Singleton.h"

namespace Component {

PreviewEditComponent::PreviewEditComponent()
    : Window::WindowClientRenderTarget(L"プレビュー編集", "Window.preview",
                                       Window::PlacementRecord{0.2f, 0.0f, 0.8f, 0.7f, 2, true}, 1)
{
    acceptContextMenu = 1;
}

PreviewEditComponent::~PreviewEditComponent() = default;

void PreviewEditComponent::procPaint()
{
    paintBackground();
}

void PreviewEditComponent::recreateClient(bool visible)
{
    System::Singleton<PreviewEditComponent>::recreateInstance(visible);
}

}  // namespace Component
