#include "panel/preview/ScenePreviewComponent.h"

#include "core/Singleton.h"

namespace Component {

ScenePreviewComponent::ScenePreviewComponent()
    : Window::WindowClientRenderTarget(L"シーン再生", "Window.scene.preview",
                                       Window::PlacementRecord{0.0f, 0.7f, 1.0f, 1.0f, 4, false}, 1)
{
    acceptContextMenu = 1;
}

ScenePreviewComponent::~ScenePreviewComponent() = default;

void ScenePreviewComponent::procPaint()
{
    paintBackground();
}

void ScenePreviewComponent::setFrame(std::int32_t frame, std::int32_t flag)
{
    lastFrame = frame;
    lastFlag = flag;
    ++setFrameCount;
}

void ScenePreviewComponent::recreateClient(bool visible)
{
    System::Singleton<ScenePreviewComponent>::recreateInstance(visible);
}

}  // namespace Component
