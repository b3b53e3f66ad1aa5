#pragma once

namespace Component {

// Stand-in: the colour setting panel is not built yet. Start-up creates and releases it in its place.
class EffectColorSettingComponent {
public:
    EffectColorSettingComponent();
    ~EffectColorSettingComponent();
    EffectColorSettingComponent(const EffectColorSettingComponent&) = delete;
    EffectColorSettingComponent& operator=(const EffectColorSettingComponent&) = delete;

    // It has no target yet, so there is nothing to re-read.
    void refreshColor();
};

}  // namespace Component
