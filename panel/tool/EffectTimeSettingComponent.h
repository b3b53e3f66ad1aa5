#pragma once

namespace Component {

// Stand-in: the time-control setting panel is not built yet. Start-up creates and releases it in its place.
class EffectTimeSettingComponent {
public:
    EffectTimeSettingComponent();
    ~EffectTimeSettingComponent();
    EffectTimeSettingComponent(const EffectTimeSettingComponent&) = delete;
    EffectTimeSettingComponent& operator=(const EffectTimeSettingComponent&) = delete;
};

}  // namespace Component
