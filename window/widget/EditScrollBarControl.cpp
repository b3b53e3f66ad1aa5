/*
 * Keeps a scroll bar and an edit box in step through two callbacks. The box's scrollCallback reads
 * its state into the bar, and the bar's changeCallback writes scrollY and repaints the box.
 */
#include "window/widget/EditScrollBarControl.h"

#include <algorithm>
#include <cmath>

#include "window/widget/EditControl.h"

namespace Control {

EditScrollBarControl::EditScrollBarControl(Window::WindowControl* parent, EditControl* edit, std::int32_t x,
                                           std::int32_t width)
    : ScrollBarControl(parent, x, 0, width, 0), edit(edit)
{
    edit->scrollBar = this;
    // One step is two line heights rounded up: 16.3 gives 32.6, so 33.
    step = static_cast<std::int32_t>(std::ceil(2.0f * edit->getLineHeight()));
    edit->scrollCallback = [this](EditControl&) { update(); };
    changeCallback = [this](ScrollBarControl&, std::int32_t position) {
        if (this->edit == nullptr) {
            return;
        }
        this->edit->scrollY = position;
        this->edit->procPaint();
        update();
    };
    update();
}

EditScrollBarControl::~EditScrollBarControl()
{
    // A later bar may have taken over the box; its links are then left alone.
    if (edit != nullptr && edit->scrollBar == this) {
        edit->scrollBar = nullptr;
        edit->scrollCallback = nullptr;
    }
}

void EditScrollBarControl::update()
{
    if (edit == nullptr) {
        return;
    }
    const std::int32_t viewHeight = edit->getViewHeight();
    // A view without height gives the empty range 0 to 0.
    const std::int32_t total = viewHeight > 0 ? edit->getVerticalMargin() + edit->textHeight : 0;
    minimum = std::min(0, total);
    maximum = std::max(0, total);
    setPosition(first, last);
    setPosition(edit->scrollY, edit->scrollY + viewHeight);
    procPaint();
}

}  // namespace Control
