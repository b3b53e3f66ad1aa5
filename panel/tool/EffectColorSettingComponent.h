#pragma once

#include <memory>

#include "window/WindowClient.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectItemColor;
}

namespace Component {

// Stand-in: the colour setting panel is not built yet; it docks and draws its background.
class EffectColorSettingComponent : public Window::WindowClientRenderTarget {
public:
    EffectColorSettingComponent();
    ~EffectColorSettingComponent() override;
    EffectColorSettingComponent(const EffectColorSettingComponent&) = delete;
    EffectColorSettingComponent& operator=(const EffectColorSettingComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;

    // It has no target yet, so there is nothing to re-read.
    void refreshColor();
    // Binds the panel to a colour item; the stand-in keeps no target.
    void setTarget(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemColor* item, bool withSelection);
};

}  // namespace Component
