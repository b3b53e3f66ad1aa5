#pragma once

#include <cstdint>
#include <string>

#include "panel/preview/PreviewControl.h"
#include "render/AnchorControl.h"
#include "window/WindowControlRenderTarget.h"

namespace Component {

// Where a preview draws its frame and where the handles of the edited objects are picked and
// dragged.
class PreviewVideoControl : public Anchor::AnchorControl, public Window::WindowControlRenderTarget {
public:
    PreviewVideoControl(PreviewControl& owner, Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                        std::int32_t width, std::int32_t height);

    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onCaptureCancel() override;
    bool onDragKeyDown(std::int32_t key) override;
    void onHoldKeyRelease() override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onRButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseLeave() override;
    void onCaptureEnd() override;
    void onMouseHover() override;
    void procPaint() override;
    void procMove() override;
    // Places the handle list on the frame as laid out now.
    void layoutAnchors();

    // The tooltip of a handle; empty when it shows none (not interactive, no effect, or an object
    // no longer in the scene).
    static std::wstring toolTipText(const Anchor::AnchorItem& item);

    PreviewControl& previewControl;
    // Counts paints that drew a frame; tests read it.
    std::int32_t framePaintCount = 0;

protected:
    void beginCapture(std::int32_t cursor) override;
    void hideDragToolTip() override;
    void* clickTarget() override;

private:
    static Modifiers heldModifiers();

    std::int32_t pressX_ = 0;
    std::int32_t pressY_ = 0;
};

}  // namespace Component
