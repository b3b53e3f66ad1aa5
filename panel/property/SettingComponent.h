#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the property panel is not built yet; it docks and draws its background. While it exists, effect items make their property rows through it.
// It shows no object, so the refreshes that the close of an edit asks for find nothing to do.
class SettingComponent : public Window::WindowClientRenderTarget {
public:
    SettingComponent();
    ~SettingComponent() override;
    SettingComponent(const SettingComponent&) = delete;
    SettingComponent& operator=(const SettingComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;

    void forgetSectionState();
    void rebuildBlocks();
    bool showsObject() const;
    void refreshBlocks();
};

}  // namespace Component
