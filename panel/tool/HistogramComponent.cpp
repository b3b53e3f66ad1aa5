#include "panel/tool/HistogramComponent.h"

#include "core/Singleton.h"

namespace Component {

HistogramComponent::HistogramComponent()
    : Window::WindowClientRenderTarget(L"ヒストグラム", "Window.graph.histogram",
                                       Window::PlacementRecord{0.0f, 0.7f, 1.0f, 1.0f, 4, false}, 1)
{
    acceptContextMenu = 1;
}

HistogramComponent::~HistogramComponent() = default;

void HistogramComponent::procPaint()
{
    paintBackground();
}

void HistogramComponent::recreateClient(bool visible)
{
    System::Singleton<HistogramComponent>::recreateInstance(visible);
}

void HistogramComponent::updateFromFrame(Media::ImageCapture&) {}

}  // namespace Component
