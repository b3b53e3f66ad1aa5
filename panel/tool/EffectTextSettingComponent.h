#pragma once

namespace Component {

// Stand-in: the text setting panel is not built yet. Start-up creates and releases it in its place.
class EffectTextSettingComponent {
public:
    EffectTextSettingComponent();
    ~EffectTextSettingComponent();
    EffectTextSettingComponent(const EffectTextSettingComponent&) = delete;
    EffectTextSettingComponent& operator=(const EffectTextSettingComponent&) = delete;

    // It has no target yet, so there is nothing to re-read.
    void refreshText();
};

}  // namespace Component
