#pragma once

#include <memory>

namespace Edit {
class Object;
}

namespace Component {

// Stand-in: the time-control setting panel is not built yet. Start-up creates and releases it in its place.
class EffectTimeSettingComponent {
public:
    EffectTimeSettingComponent();
    ~EffectTimeSettingComponent();
    EffectTimeSettingComponent(const EffectTimeSettingComponent&) = delete;
    EffectTimeSettingComponent& operator=(const EffectTimeSettingComponent&) = delete;

    // It has no target yet, so there is nothing to re-read.
    void refreshTimeSetting(const std::shared_ptr<Edit::Object>& eventObject);
};

}  // namespace Component
