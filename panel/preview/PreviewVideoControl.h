#pragma once

#include <cstdint>

#include "panel/preview/PreviewControl.h"
#include "render/AnchorList.h"
#include "window/WindowControlRenderTarget.h"

namespace Component {

// Where a preview draws its frame (and, later, the handles of the edited objects).
class PreviewVideoControl : public Window::WindowControlRenderTarget {
public:
    PreviewVideoControl(PreviewControl& owner, Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                        std::int32_t width, std::int32_t height);

    void procPaint() override;
    void procMove() override;
    // Places the handle list on the frame as laid out now.
    void layoutAnchors();

    PreviewControl::FrameRect frameRect;
    Anchor::AnchorList anchors;
    // The handle under the mouse, an item of anchors; null when none.
    const Anchor::AnchorItem* hoveredAnchor = nullptr;
    PreviewControl& previewControl;
    // Counts paints that drew a frame; tests read it.
    std::int32_t framePaintCount = 0;
};

}  // namespace Component
