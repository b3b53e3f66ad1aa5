#include "panel/preview/PreviewVideoControl.h"

#include <cmath>

#include "media/RenderTargetWindow.h"
#include "panel/preview/AnchorPainter.h"
#include "window/MouseCursor.h"
#include "platform/draw/Bitmap.h"

namespace Component {

PreviewVideoControl::PreviewVideoControl(PreviewControl& owner, Window::WindowControl* parent, std::int32_t x,
                                         std::int32_t y, std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height), previewControl(owner)
{
    // Input goes to the preview control until the handles can be picked.
    if (mouseCursor != nullptr) {
        mouseCursor->removeMouse(this);
    }
}

void PreviewVideoControl::procMove() {}

void PreviewVideoControl::layoutAnchors()
{
    // The handles are placed once they can be picked; until then the painter places them as
    // it draws. A new list leaves no handle under the mouse that could still point into the old one.
    hoveredAnchor = nullptr;
}

void PreviewVideoControl::procPaint()
{
    // Asked first: showing or hiding the scroll bars resizes this control.
    const PreviewControl::FrameRect rect = previewControl.getFrameRect();
    if (!preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    fillArea(brushes->outsideDisplay.createResource());
    const Platform::Draw::Bitmap* bitmap = previewControl.getBitmap();
    if (bitmap == nullptr || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0) {
        return;
    }
    // At 100 % and above every pixel shows as a block; below, and when fitting, the shrink
    // averages the pixels it drops.
    const Platform::Draw::Interpolation interpolation = previewControl.getZoom() > 99
                                                            ? Platform::Draw::Interpolation::NearestNeighbor
                                                            : Platform::Draw::Interpolation::MultiSampleLinear;
    drawBitmap(bitmap, static_cast<std::int32_t>(std::lround(rect.left)),
               static_cast<std::int32_t>(std::lround(rect.top)), static_cast<std::int32_t>(std::lround(rect.right)),
               static_cast<std::int32_t>(std::lround(rect.bottom)), 1.0f, interpolation);
    ++framePaintCount;
    if (!(rect == frameRect)) {
        frameRect = rect;
        layoutAnchors();
    }
    AnchorPainter painter(*this);
    painter.draw(AnchorPainter::place(anchors, frameRect, static_cast<float>(fullRect.width)), hoveredAnchor,
                 AnchorPaintState::current());
}

}  // namespace Component
