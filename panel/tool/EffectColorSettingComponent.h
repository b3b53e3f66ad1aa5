#pragma once

#include "window/WindowClient.h"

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
};

}  // namespace Component
