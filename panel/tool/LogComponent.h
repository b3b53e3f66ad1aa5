#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the log panel is not built yet; it docks and draws its background.
class LogComponent : public Window::WindowClientRenderTarget {
public:
    LogComponent();
    ~LogComponent() override;
    LogComponent(const LogComponent&) = delete;
    LogComponent& operator=(const LogComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;
};

}  // namespace Component
