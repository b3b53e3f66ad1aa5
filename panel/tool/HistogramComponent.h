#pragma once

#include "window/WindowClient.h"

namespace Media {
class ImageCapture;
}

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
    // Stand-in: the main preview hands each still frame here; nothing counts it yet.
    void updateFromFrame(Media::ImageCapture& capture);
};

}  // namespace Component
