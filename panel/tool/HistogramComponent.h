#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the histogram panel is not built yet; it docks and draws its background.
class HistogramComponent : public Window::WindowClientRenderTarget {
public:
    HistogramComponent();
    ~HistogramComponent() override;
    HistogramComponent(const HistogramComponent&) = delete;
    HistogramComponent& operator=(const HistogramComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;
};

}  // namespace Component
