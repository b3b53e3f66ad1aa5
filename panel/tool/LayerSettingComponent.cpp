#include "panel/tool/LayerSettingComponent.h"

#include "core/Singleton.h"

namespace Component {

LayerSettingComponent::LayerSettingComponent()
    : Window::WindowClientRenderTarget(L"レイヤー設定", "Window.layer.setting",
                                       Window::PlacementRecord{0.5f, 0.7f, 0.8f, 1.0f, 3, false}, 2)
{
    acceptContextMenu = 1;
}

LayerSettingComponent::~LayerSettingComponent() = default;

void LayerSettingComponent::procPaint()
{
    paintBackground();
}

void LayerSettingComponent::recreateClient(bool visible)
{
    System::Singleton<LayerSettingComponent>::recreateInstance(visible);
}

}  // namespace Component
