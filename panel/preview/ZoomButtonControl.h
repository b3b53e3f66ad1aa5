#pragma once

#include <cstdint>
#include <string>

#include "window/widget/BitmapButtonControl.h"

namespace Component {

class PreviewControl;

// The magnifier button of a player bar: a left drag zooms the preview, a right drag scrolls it.
class ZoomButtonControl : public Control::BitmapButtonControl {
public:
    ZoomButtonControl(PreviewControl* preview, Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height);

    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onRButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void onCaptureEnd() override;

    // The zoom after a vertical drag of dy pixels from start (never 0: fitting is resolved first).
    static std::int32_t dragZoom(std::int32_t start, std::int32_t dy);
    // "WindowSize" for 0, else the percent.
    static std::wstring zoomText(std::int32_t zoom);

    PreviewControl* preview;
    bool scrollMode = false;
    std::int32_t startZoom = 0;
    std::int32_t startHorizontal = 0;
    std::int32_t startVertical = 0;
};

}  // namespace Component
