#pragma once

namespace Component {

// Stand-in: the layer setting panel is not built yet. Start-up creates and releases it in its place.
class LayerSettingComponent {
public:
    LayerSettingComponent();
    ~LayerSettingComponent();
    LayerSettingComponent(const LayerSettingComponent&) = delete;
    LayerSettingComponent& operator=(const LayerSettingComponent&) = delete;
};

}  // namespace Component
