#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the system information panel is not built yet; it docks and draws its background.
class SystemInfoComponent : public Window::WindowClientRenderTarget {
public:
    SystemInfoComponent();
    ~SystemInfoComponent() override;
    SystemInfoComponent(const SystemInfoComponent&) = delete;
    SystemInfoComponent& operator=(const SystemInfoComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;
};

}  // namespace Component
