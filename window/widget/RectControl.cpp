#include "window/widget/RectControl.h"

#include "media/RenderTargetWindow.h"

namespace Control {

RectControl::RectControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, Brush* fillBrush)
    : WindowControlRenderTarget(list, x, y, width, height), fillBrush(fillBrush)
{
}

RectControl::RectControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, Brush* fillBrush)
    : WindowControlRenderTarget(parent, x, y, width, height), fillBrush(fillBrush)
{
}

RectControl::~RectControl()
{
    paintCallback = nullptr;
}

void RectControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    if (fillBrush != nullptr) {
        fillArea(fillBrush->createResource());
    }
    if (paintCallback) {
        paintCallback(*this);
    }
}

}  // namespace Control
