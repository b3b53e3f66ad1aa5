#pragma once

namespace Component {

// Stand-in: the property panel is not built yet. Start-up creates and releases it in
// its place; while it exists, effect items make their property rows through it.
class SettingComponent {
public:
    SettingComponent();
    ~SettingComponent();
    SettingComponent(const SettingComponent&) = delete;
    SettingComponent& operator=(const SettingComponent&) = delete;
};

}  // namespace Component
