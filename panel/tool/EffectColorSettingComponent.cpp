#include "panel/tool/EffectColorSettingComponent.h"

#include "core/Singleton.h"

namespace Component {

EffectColorSettingComponent::EffectColorSettingComponent()
    : Window::WindowClientRenderTarget(L"色設定", "Window.setting.color",
                                       Window::PlacementRecord{0.8f, 0.7f, 1.0f, 1.0f, 1, false}, 2)
{
    acceptContextMenu = 1;
}

EffectColorSettingComponent::~EffectColorSettingComponent() = default;

void EffectColorSettingComponent::refreshColor() {}

void EffectColorSettingComponent::procPaint()
{
    paintBackground();
}

void EffectColorSettingComponent::recreateClient(bool visible)
{
    System::Singleton<EffectColorSettingComponent>::recreateInstance(visible);
}

void EffectColorSettingComponent::setTarget(const std::shared_ptr<Edit::Object>&, Effect::EffectItemColor*, bool) {}

}  // namespace Component
