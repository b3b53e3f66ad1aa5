#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/widget/LayoutControl.h"
#include "window/widget/ScrollBarControl.h"
#include "window/WindowControlRenderTarget.h"

namespace Media {
class ImageCapture;
}

namespace Platform::Draw {
class Bitmap;
}

namespace Window {
class BaseMenu;
}

namespace Component {

struct FrameHandoff;
class PreviewVideoControl;

// The picture area of a preview panel: the presented frame, fitted or zoomed with scroll
// bars, panned with the middle button, zoomed with Ctrl and the wheel.
class PreviewControl : public Window::WindowControlRenderTarget {
public:
    static constexpr std::array<std::int32_t, 18> kZoomSteps = {10,  15,  20,  30,   50,   75,   100,  150,  200,
                                                                300, 400, 600, 800, 1200, 1600, 2400, 3200, 4000};
    static constexpr std::int32_t kMinZoom = 10;
    static constexpr std::int32_t kMaxZoom = 4000;

    // Edges of the frame in canvas pixels.
    struct FrameRect {
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
        bool operator==(const FrameRect&) const = default;
    };

    // zoom: the owning panel's "DisplayZoom" (0 fits the frame into the area).
    PreviewControl(std::int32_t* zoom, Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                   std::int32_t width, std::int32_t height);
    ~PreviewControl() override;
    PreviewControl(const PreviewControl&) = delete;
    PreviewControl& operator=(const PreviewControl&) = delete;

    // The zoom that fits the bitmap into the area; 100 without one.
    std::int32_t getFitZoom() const;
    // Shows or hides the scroll bars as the frame needs them.
    FrameRect getFrameRect();
    // The capture becomes the presented bitmap; fresh handles are taken from the hand-over.
    void setStillFrame(Media::ImageCapture& capture, FrameHandoff& handoff);
    // The same without handles.
    void setPlaybackFrame(Media::ImageCapture& capture);
    // Presents a bitmap made elsewhere.
    void setBitmap(std::unique_ptr<Platform::Draw::Bitmap> bitmap);
    const Platform::Draw::Bitmap* getBitmap() const { return bitmap_.get(); }

    void zoomByWheel(std::int32_t delta);
    void insertZoomMenu(Window::BaseMenu& menu);
    void scrollTo(std::int32_t horizontalFirst, std::int32_t verticalFirst);
    void setZoom(std::int32_t value);
    std::int32_t getZoom() const { return *zoom; }
    void repaintCanvas();

    // Files dragged over (drop false) or dropped on the picture go to the handler, which
    // answers whether it takes them.
    using FileDropHandler = std::function<bool(const std::vector<std::wstring>& files, bool drop)>;
    void acceptFileDrop(FileDropHandler handler);
    bool onDragOver(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override;
    bool onDrop(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override;
    void onDragLeave() override;

    void onMButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void procPaint() override;
    void procMove() override;

    std::int32_t* zoom;
    bool barsShown = false;
    std::int32_t panStartX = 0;
    std::int32_t panStartY = 0;
    Control::LayoutControl area;
    std::unique_ptr<PreviewVideoControl> canvas;
    Control::ScrollBarControl horizontalBar;
    Control::ScrollBarControl verticalBar;

private:
    void showBars(std::int32_t contentWidth, std::int32_t contentHeight);
    void hideBars();
    void layoutChildren();
    void takeCapture(Media::ImageCapture& capture);
    // The centre of the bar's visible span as a ratio of its range.
    static float centreRatio(const Control::ScrollBarControl& bar);
    void centreBars(float horizontalRatio, float verticalRatio);

    std::unique_ptr<Platform::Draw::Bitmap> bitmap_;
    FileDropHandler fileDrop_;
    std::int32_t contentWidth_ = 0;
    std::int32_t contentHeight_ = 0;
};

}  // namespace Component
