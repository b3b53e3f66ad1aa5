#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the text setting panel is not built yet; it docks and draws its background.
class EffectTextSettingComponent : public Window::WindowClientRenderTarget {
public:
    EffectTextSettingComponent();
    ~EffectTextSettingComponent() override;
    EffectTextSettingComponent(const EffectTextSettingComponent&) = delete;
    EffectTextSettingComponent& operator=(const EffectTextSettingComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;

    // It has no target yet, so there is nothing to re-read.
    void refreshText();
};

}  // namespace Component
