#include "panel/tool/EffectTimeSettingComponent.h"

#include "core/Singleton.h"

namespace Component {

EffectTimeSettingComponent::EffectTimeSettingComponent()
    : Window::WindowClientRenderTarget(L"時間制御編集", "Window.setting.time",
                                       Window::PlacementRecord{0.5f, 0.7f, 0.8f, 1.0f, 3, false}, 2)
{
    acceptContextMenu = 1;
}

EffectTimeSettingComponent::~EffectTimeSettingComponent() = default;

void EffectTimeSettingComponent::refreshTimeSetting(const std::shared_ptr<Edit::Object>&) {}

void EffectTimeSettingComponent::setTarget(const std::shared_ptr<Edit::Object>&, Effect::EffectItemNumber*) {}

void EffectTimeSettingComponent::procPaint()
{
    paintBackground();
}

void EffectTimeSettingComponent::recreateClient(bool visible)
{
    System::Singleton<EffectTimeSettingComponent>::recreateInstance(visible);
}

}  // namespace Component
