#include "panel/tool/EffectTextSettingComponent.h"

#include "core/Singleton.h"

namespace Component {

EffectTextSettingComponent::EffectTextSettingComponent()
    : Window::WindowClientRenderTarget(L"テキスト編集", "Window.setting.text",
                                       Window::PlacementRecord{0.5f, 0.7f, 0.8f, 1.0f, 3, false}, 2)
{
    acceptContextMenu = 1;
}

EffectTextSettingComponent::~EffectTextSettingComponent() = default;

void EffectTextSettingComponent::refreshText() {}

void EffectTextSettingComponent::procPaint()
{
    paintBackground();
}

void EffectTextSettingComponent::recreateClient(bool visible)
{
    System::Singleton<EffectTextSettingComponent>::recreateInstance(visible);
}

}  // namespace Component
