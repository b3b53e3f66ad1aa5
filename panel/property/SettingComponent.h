#pragma once

namespace Component {

// Stand-in: the property panel is not built yet. Start-up creates and releases it in
// its place; while it exists, effect items make their property rows through it.
// It shows no object, so the refreshes that the close of an edit asks for find nothing to do.
class SettingComponent {
public:
    SettingComponent();
    ~SettingComponent();
    SettingComponent(const SettingComponent&) = delete;
    SettingComponent& operator=(const SettingComponent&) = delete;

    void forgetSectionState();
    void rebuildBlocks();
    bool showsObject() const;
    void refreshBlocks();
};

}  // namespace Component
