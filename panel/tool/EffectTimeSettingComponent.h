#pragma once

#include "window/WindowClient.h"

#include <memory>

namespace Edit {
class Object;
}
namespace Effect {
class EffectItemNumber;
}

namespace Component {

// Stand-in: the time-control setting panel is not built yet; it docks and draws its background.
class EffectTimeSettingComponent : public Window::WindowClientRenderTarget {
public:
    EffectTimeSettingComponent();
    ~EffectTimeSettingComponent() override;
    EffectTimeSettingComponent(const EffectTimeSettingComponent&) = delete;
    EffectTimeSettingComponent& operator=(const EffectTimeSettingComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;

    // It has no target yet, so there is nothing to re-read.
    void refreshTimeSetting(const std::shared_ptr<Edit::Object>& eventObject);
    // Binds the panel to a time-control track of the object; the stand-in binds nothing.
    void setTarget(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber* item);
};

}  // namespace Component
