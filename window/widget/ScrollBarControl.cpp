/*
 * Draws a scroll bar and turns arrow clicks, track clicks, wheel turns and thumb drags into
 * requests for a new first position. All of them go through scrollTo, which clamps the request and
 * calls the change callback but leaves first and last alone; the thumb moves when setPosition is
 * called. setPosition turns the window into fractions of the range and procMove turns the bar's
 * size into arrow and track lengths. Both end in updateThumb, which joins the two into pixels for
 * painting and for the thumb's own mouse area.
 */
#include "window/widget/ScrollBarControl.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "media/RenderTargetWindow.h"
#include "window/MouseCursor.h"
#include "window/widget/ButtonControl.h"
#include "window/widget/RepeatClickButtonControl.h"

namespace Control {

namespace {

using Triangle = std::array<Platform::Draw::PointF, 3>;
const Triangle kUpTriangle = {{{0.2f, 0.7f}, {0.8f, 0.7f}, {0.5f, 0.25f}}};
const Triangle kDownTriangle = {{{0.2f, 0.3f}, {0.8f, 0.3f}, {0.5f, 0.75f}}};
const Triangle kLeftTriangle = {{{0.7f, 0.2f}, {0.7f, 0.8f}, {0.25f, 0.5f}}};
const Triangle kRightTriangle = {{{0.3f, 0.2f}, {0.3f, 0.8f}, {0.75f, 0.5f}}};
const Media::Icon kUpIcon{&kUpTriangle, nullptr, nullptr};
const Media::Icon kDownIcon{&kDownTriangle, nullptr, nullptr};
const Media::Icon kLeftIcon{&kLeftTriangle, nullptr, nullptr};
const Media::Icon kRightIcon{&kRightTriangle, nullptr, nullptr};

std::int32_t nearest(float value)
{
    return static_cast<std::int32_t>(std::lround(value));
}

}  // namespace

ScrollBarControl::BarMouse::BarMouse(ScrollBarControl& owner)
    : WindowMouse(owner.window, &area, 300), bar(owner)
{
}

void ScrollBarControl::BarMouse::onLButtonDown(std::int32_t x, std::int32_t y)
{
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, mouseCursor->getCursor());
    }
    // The drag is worked out from the position at the press, not from the last move, so what
    // truncation drops does not add up.
    bar.dragStartPosition = bar.first;
    bar.procPaint();
}

void ScrollBarControl::BarMouse::onMouseDrag(std::int32_t dx, std::int32_t dy)
{
    // The track has no length while the bar has none, and the division below needs one.
    if (bar.trackLength <= 0) {
        return;
    }
    // The track's length stands for the whole range: with a range of 0 to 100 and a track of 200
    // pixels, 30 pixels move the position by 15.
    const auto moved = static_cast<float>(bar.vertical ? dy : dx);
    const float range = static_cast<float>(bar.maximum - bar.minimum);
    bar.scrollTo(bar.dragStartPosition +
                 static_cast<std::int32_t>(range * moved / static_cast<float>(bar.trackLength)));
}

// procPaint picks the thumb's brush by its mouse state, so entering, leaving, pressing and
// releasing each repaint the bar.
void ScrollBarControl::BarMouse::onMouseEnter()
{
    bar.procPaint();
}

void ScrollBarControl::BarMouse::onMouseLeave()
{
    bar.procPaint();
}

void ScrollBarControl::BarMouse::onCaptureEnd()
{
    bar.procPaint();
}

ScrollBarControl::ScrollBarControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                                   std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(list, x, y, width, height),
      barBrush(&brushes->background),
      changeCallback([](ScrollBarControl&, std::int32_t) {}),
      arrowList(list->host, &clippedRect, &clippedRect, depth),
      thumb(*this)
{
    initialize(width, height);
}

ScrollBarControl::ScrollBarControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                                   std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height),
      barBrush(&brushes->background),
      changeCallback([](ScrollBarControl&, std::int32_t) {}),
      arrowList(list->host, &clippedRect, &clippedRect, depth),
      thumb(*this)
{
    initialize(width, height);
}

// Members go in reverse order: the thumb, the arrows, their list, the callback.
ScrollBarControl::~ScrollBarControl() = default;

// Takes the direction from the size that was asked for, not from the size after layout. The arrows
// must exist before procMove runs, as it writes to both.
void ScrollBarControl::initialize(std::int32_t width, std::int32_t height)
{
    acceptWheel = 1;
    const Media::Icon* firstIcon = nullptr;
    const Media::Icon* secondIcon = nullptr;
    // Tested first, so a bar with neither size given is vertical.
    if (height <= 0) {
        vertical = true;
        firstIcon = &kUpIcon;
        secondIcon = &kDownIcon;
    } else if (width <= 0) {
        vertical = false;
        firstIcon = &kLeftIcon;
        secondIcon = &kRightIcon;
    } else {
        // With both sizes given the longer side decides, a square counts as horizontal, and the
        // arrows get no icon.
        vertical = width < height;
    }
    firstArrow = std::make_unique<RepeatClickButtonControl>(&arrowList, 0, 0, 0, 0, firstIcon);
    secondArrow = std::make_unique<RepeatClickButtonControl>(&arrowList, 0, 0, 0, 0, secondIcon);
    firstArrow->clickCallback = [this](ButtonControl&) { scrollTo(first - step); };
    secondArrow->clickCallback = [this](ButtonControl&) { scrollTo(first + step); };
    procMove();
}

// Clamps first into the range and then last to between first and maximum, and does not call the
// change callback, so an owner can call it from there. If maximum is below minimum, both end up at
// maximum.
void ScrollBarControl::setPosition(std::int32_t newFirst, std::int32_t newLast)
{
    first = newFirst < minimum ? minimum : newFirst;
    if (first > maximum) {
        first = maximum;
    }
    last = std::max(newLast, first);
    if (last > maximum) {
        last = maximum;
    }
    if (maximum < minimum) {
        // One value: the thumb fills the track rather than dividing by a length of 0 or less.
        thumbStartFraction = 0.0f;
        thumbEndFraction = 1.0f;
    } else {
        // Both ends are inclusive, hence the two additions of 1: 20 to 39 in a range of 0 to 99
        // gives the fractions 0.2 and 0.4.
        const auto length = static_cast<float>(maximum - minimum + 1);
        thumbStartFraction = static_cast<float>(first - minimum) / length;
        thumbEndFraction = static_cast<float>(last - minimum + 1) / length;
    }
    updateThumb();
}

// Sets the position directly, without asking the owner. With a range of 0 to 99, a window of 0 to
// 19 and a ratio of 0.5, the start is 100 * 0.5 - 9.5 = 40.5, rounded to 41, and the window
// becomes 41 to 60.
void ScrollBarControl::setPositionRatio(float ratio)
{
    const std::int32_t window = last - first;
    if (window >= maximum - minimum) {
        return;
    }
    std::int32_t start =
        minimum + nearest(static_cast<float>(maximum - minimum + 1) * ratio - static_cast<float>(window) * 0.5f);
    // Pulled back as a whole; setPosition alone would cut the window short at the maximum.
    if (start + window > maximum) {
        start = maximum - window;
    }
    start = std::max(start, minimum);
    setPosition(start, start + window);
}

// With a range of 0 to 99 and a window of 20 to 39, a request for 95 becomes 80, the last start
// that keeps the window whole.
void ScrollBarControl::scrollTo(std::int32_t newFirst)
{
    // The minimum wins when the window is larger than the range.
    std::int32_t position = std::min(newFirst, maximum - (last - first));
    position = std::max(position, minimum);
    if (maximum < minimum) {
        // The one value there is: asking for the minimum would ask for a place the bar cannot hold.
        position = maximum;
    }
    // The constructors install a callback that does nothing, so none is tested for here; an owner
    // may replace it but must not clear it.
    if (position != first) {
        changeCallback(*this, position);
    }
}

void ScrollBarControl::procMove()
{
    const std::int32_t w = clippedRect.width;
    const std::int32_t h = clippedRect.height;
    if (vertical) {
        // Arrows are square unless that would leave the track under about 6 pixels: a bar 16 wide
        // and 100 high gets arrows of 16 and a track of 68, but at a height of 30 the arrows
        // shrink to 12 and the track is 6.
        arrowLength = w < h / 2 - 3 ? w : std::max(0, h / 2 - 3);
        trackLength = std::max(0, h - 2 * arrowLength);
        firstArrow->layoutX = 0;
        firstArrow->layoutY = 0;
        firstArrow->layoutWidth = 0;
        firstArrow->layoutHeight = arrowLength;
        secondArrow->layoutX = 0;
        secondArrow->layoutY = h - arrowLength;
        secondArrow->layoutWidth = 0;
        secondArrow->layoutHeight = arrowLength;
    } else {
        arrowLength = h < w / 2 - 3 ? h : std::max(0, w / 2 - 3);
        trackLength = std::max(0, w - 2 * arrowLength);
        firstArrow->layoutX = 0;
        firstArrow->layoutY = 0;
        firstArrow->layoutWidth = arrowLength;
        firstArrow->layoutHeight = 0;
        secondArrow->layoutX = w - arrowLength;
        secondArrow->layoutY = 0;
        secondArrow->layoutWidth = arrowLength;
        secondArrow->layoutHeight = 0;
    }
    // A length of 0 would stretch an arrow over the whole bar: it gets no room instead.
    for (RepeatClickButtonControl* arrow : {firstArrow.get(), secondArrow.get()}) {
        arrow->visible = arrowLength > 0 ? 1 : 0;
    }
    updateThumb();
    arrowList.updateRect();
}

void ScrollBarControl::updateThumb()
{
    // With a track of 68, arrows of 16 and the fractions 0.2 and 0.4, the thumb runs from 10.6 to
    // 30.2, and its mouse area starts 27 pixels into the bar and is 21 long.
    const auto length = static_cast<float>(trackLength);
    thumbStart = length * thumbStartFraction - 3.0f;
    thumbEnd = length * thumbEndFraction + 3.0f;
    const Window::WindowRect& c = clippedRect;
    const std::int32_t along = arrowLength + nearest(thumbStart);
    const std::int32_t size = nearest(thumbEnd - thumbStart) + 1;
    thumb.placeRect(thumb.area, vertical ? Window::WindowRect{c.x, c.y + along, c.width, size}
                                         : Window::WindowRect{c.x + along, c.y, size, c.height});
}

void ScrollBarControl::onLButtonDown(std::int32_t x, std::int32_t y)
{
    // Measured from the track's start, like thumbStart and thumbEnd.
    const std::int32_t p = (vertical ? y : x) - arrowLength;
    if (p < static_cast<std::int32_t>((thumbStart + thumbEnd) * 0.5f)) {
        // A page is last - first, so one position stays in view: from 20 to 39, a click before the
        // thumb's middle asks for 1 and a click after it asks for 39.
        scrollTo(first - (last - first));
    } else {
        scrollTo(last);
    }
}

void ScrollBarControl::onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta)
{
    scrollTo(delta > 0 ? first - step : first + step);
}

void ScrollBarControl::procPaint()
{
    const Window::WindowRect& c = clippedRect;
    if (!preparePaint()) {
        return;
    }
    const ClipScope clip(*this, c.x, c.y, c.x + c.width, c.y + c.height, true);
    fillArea(barBrush->createResource());
    firstArrow->procPaint();
    secondArrow->procPaint();
    const std::int32_t thickness = vertical ? c.width : c.height;
    // The thumb leaves a fifth of the thickness free on each side: 16 pixels give 3.2 to 12.8.
    const float inset = std::max(0.2f * static_cast<float>(thickness), 0.5f);
    const float across = static_cast<float>(thickness) - inset;
    Brush& body = ButtonControl::getBodyBrush(thumb, *brushes);
    if (vertical) {
        // This clip keeps the thumb's 3 extra pixels at each end off the arrows.
        const ClipScope track(*this, c.x, c.y + arrowLength, c.x + c.width, c.y + c.height - arrowLength, true);
        fillRectangle(inset, thumbStart, across, thumbEnd, body.createResource());
    } else {
        const ClipScope track(*this, c.x + arrowLength, c.y, c.x + c.width - arrowLength, c.y + c.height, true);
        fillRectangle(thumbStart, inset, thumbEnd, across, body.createResource());
    }
}

}  // namespace Control
