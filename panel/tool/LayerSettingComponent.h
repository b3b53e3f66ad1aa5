#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the layer setting panel is not built yet; it docks and draws its background.
class LayerSettingComponent : public Window::WindowClientRenderTarget {
public:
    LayerSettingComponent();
    ~LayerSettingComponent() override;
    LayerSettingComponent(const LayerSettingComponent&) = delete;
    LayerSettingComponent& operator=(const LayerSettingComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;
};

}  // namespace Component
