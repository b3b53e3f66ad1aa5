/*
 * Routes the mouse, key, input method and file drop messages of the program's windows to
 * registered rectangular targets. procMessage is the entry: mouse messages find their target
 * through hitTest, which uses a grid rebuilt on demand, while keys go to a drag, the focus or the
 * shortcuts. A press makes its target the pressed one, and a target that takes the hold gets the
 * drag moves and the release until the capture ends. Handlers may remove targets or change this
 * state, so pointers are cleared before many calls and compared again after them.
 */
#include "window/MouseCursor.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ToolTip.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/Window.h"
#include "project/EditService.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"

namespace Window {

using Platform::Ui::Message;
using Platform::Ui::MessageType;

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kMiddle = 2;

// The program's setting wins over the desktop's. Besides double clicks, this time also limits how
// long a small move is held back from a drag and how long the wheel stays with one target.
int doubleClickTime()
{
    if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
        return settings->system.doubleClickTime;
    }
    return Platform::Ui::desktopFacts().doubleClickTime;
}

void dragSize(int& width, int& height)
{
    if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
        width = settings->system.dragWidth;
        height = settings->system.dragHeight;
    } else {
        const Platform::Ui::DesktopFacts facts = Platform::Ui::desktopFacts();
        width = facts.dragWidth;
        height = facts.dragHeight;
    }
    // At a size of 1 a move of one pixel starts a drag; onMove has already sorted out a move of
    // zero.
    width = std::max(width, 1);
    height = std::max(height, 1);
}

// procMessage acts on 1 and 2 only, so 0 leaves Alt with a left press as a plain left press.
int altLeftClickMode()
{
    if (auto* edit = System::Singleton<Edit::EditService>::getInstance()) {
        return edit->settings.altLeftClickToRightClick;
    }
    return 0;
}

// Grid cells of about this many pixels a side, and no more than this many cells a
// side, so that rectangles parked far away keep a rebuild small.
constexpr std::int64_t kCellSize = 32;
constexpr std::int64_t kMaxCells = 64;

// For a non-negative numerator and a positive denominator.
std::int64_t ceilDiv(std::int64_t numerator, std::int64_t denominator)
{
    return (numerator + denominator - 1) / denominator;
}

// Counts the messages in hand; the count falls again also when a handler throws.
class Nesting {
public:
    explicit Nesting(int& count) : count_(count) { ++count_; }
    ~Nesting() { --count_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& count_;
};

}  // namespace

MouseCursor::MouseCursor() = default;
MouseCursor::~MouseCursor() = default;

void MouseCursor::setClock(Clock clock)
{
    clock_ = std::move(clock);
}

// Milliseconds from a clock that does not run backwards. The callers subtract an earlier tick as
// unsigned numbers, so a clock given to setClock must not go back either: the difference would
// become huge.
std::uint64_t MouseCursor::now() const
{
    if (clock_) {
        return clock_();
    }
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// mice_ and entries_ run in parallel, the same index meaning the same target in both. The grid is
// only marked stale here; the next hitTest that needs it builds it, so adding many targets costs
// one rebuild.
void MouseCursor::addMouse(WindowMouse* target)
{
    mice_.push_back(target);
    entries_.push_back({target, target->rect});
    indexStale_ = true;
}

// The last target moves into the gap, in both lists alike, so removal needs no shifting but
// changes the order that settles ties in hitTest. Removing index 1 of four puts the former index 3
// there.
void MouseCursor::removeMouse(WindowMouse* target)
{
    const auto found = std::find(mice_.begin(), mice_.end(), target);
    if (found != mice_.end()) {
        const auto index = static_cast<std::size_t>(found - mice_.begin());
        *found = mice_.back();
        mice_.pop_back();
        entries_[index] = entries_.back();
        entries_.pop_back();
        indexStale_ = true;
    }
    // An event arriving later would otherwise call a handler through one of these pointers after
    // the target is gone. No leave or release handler runs here.
    for (WindowMouse** reference : {&focus_, &pressed_, &hover_, &dropHover_, &holdKeyTarget_, &pickColor_}) {
        if (*reference == target) {
            *reference = nullptr;
        }
    }
    // A key without a holder has no meaning, so both are dropped together.
    if (holdKeyTarget_ == nullptr) {
        holdKey_ = 0;
    }
}

// Spreads the rectangles over a uniform grid spanning the bounds of all that have an area. Each
// cell lists the entries touching it, so that hitTest looks at one cell only. When it returns with
// indexed_ still false, hitTest scans all entries instead.
void MouseCursor::rebuildIndex()
{
    // Cleared at the start; if hitTest finds it set again after a filter has run, the cell lists
    // no longer match entries_.
    indexStale_ = false;
    indexed_ = false;
    cellStarts_.clear();
    cellEntries_.clear();
    constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
    // The bounds start inside out, so the first rectangle with an area sets all four; if there is
    // none, left stays beyond right and the test below catches it.
    std::int64_t left = kHigh;
    std::int64_t top = kHigh;
    std::int64_t right = kLow;
    std::int64_t bottom = kLow;
    for (const Entry& entry : entries_) {
        if (entry.rect == nullptr) {
            continue;
        }
        const WindowRect& r = *entry.rect;
        const std::int64_t farX = std::int64_t{r.x} + r.width;
        const std::int64_t farY = std::int64_t{r.y} + r.height;
        // Past the 32-bit range the containment test wraps; only the full scan gives its answer.
        if (farX < kLow || farX > kHigh || farY < kLow || farY > kHigh) {
            return;
        }
        if (r.width <= 0 || r.height <= 0) {
            continue;
        }
        left = std::min<std::int64_t>(left, r.x);
        top = std::min<std::int64_t>(top, r.y);
        right = std::max(right, farX);
        bottom = std::max(bottom, farY);
    }
    indexed_ = true;
    // Nothing has an area, so nothing can be hit. The empty bounds make hitTest skip the cell
    // lookup, and with it a division by cell sizes that were not computed here.
    if (left >= right || top >= bottom) {
        gridLeft_ = gridTop_ = gridRight_ = gridBottom_ = 0;
        return;
    }
    gridLeft_ = left;
    gridTop_ = top;
    gridRight_ = right;
    gridBottom_ = bottom;
    // A span of 100 gives 4 columns of 25 pixels; a span of 10000 would need 313 columns, is held
    // to 64 and gets cells 157 wide. Rounding the cell size up makes the cells cover the whole
    // span, so the last pixel still falls into a valid column.
    columns_ = std::clamp(ceilDiv(right - left, kCellSize), std::int64_t{1}, kMaxCells);
    rows_ = std::clamp(ceilDiv(bottom - top, kCellSize), std::int64_t{1}, kMaxCells);
    cellWidth_ = ceilDiv(right - left, columns_);
    cellHeight_ = ceilDiv(bottom - top, rows_);
    const auto cells = static_cast<std::size_t>(columns_ * rows_);
    const auto eachCell = [this](const WindowRect& r, auto&& visit) {
        if (r.width <= 0 || r.height <= 0) {
            return;
        }
        // The far edge is exclusive, hence the minus one: with cells of 25, a rectangle from 0
        // with width 50 ends at pixel 49 and covers columns 0 and 1, not 2. Offsets from the
        // grid's corner are never negative, as the bounds include every rectangle that gets this
        // far.
        const std::int64_t firstColumn = (r.x - gridLeft_) / cellWidth_;
        const std::int64_t lastColumn = (std::int64_t{r.x} + r.width - 1 - gridLeft_) / cellWidth_;
        const std::int64_t firstRow = (r.y - gridTop_) / cellHeight_;
        const std::int64_t lastRow = (std::int64_t{r.y} + r.height - 1 - gridTop_) / cellHeight_;
        for (std::int64_t row = firstRow; row <= lastRow; ++row) {
            for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
                visit(static_cast<std::size_t>(row * columns_ + column));
            }
        }
    };
    // Count per cell, sum up to each cell's end, then fill backwards so that each end
    // comes down to its cell's start and every cell keeps its entries ascending.
    cellStarts_.assign(cells + 1, 0);
    for (const Entry& entry : entries_) {
        if (entry.rect != nullptr) {
            eachCell(*entry.rect, [this](std::size_t cell) { ++cellStarts_[cell]; });
        }
    }
    // Counts of 2, 0 and 1 become the ends 2, 2 and 3, and the extra last slot gets 3. After the
    // backward fill the slots read 0, 2, 2 and 3, so cell k owns the range from slot k up to slot
    // k + 1, and the middle cell is empty.
    for (std::size_t cell = 1; cell < cells; ++cell) {
        cellStarts_[cell] += cellStarts_[cell - 1];
    }
    cellStarts_[cells] = cellStarts_[cells - 1];
    cellEntries_.resize(cellStarts_[cells]);
    // Walking the entries from last to first while each end moves down leaves the lists ascending.
    // hitTest relies on that for ties and for going on after a stale index.
    for (std::size_t index = entries_.size(); index-- > 0;) {
        if (entries_[index].rect != nullptr) {
            eachCell(*entries_[index].rect, [this, index](std::size_t cell) {
                cellEntries_[--cellStarts_[cell]] = static_cast<std::uint32_t>(index);
            });
        }
    }
}

// Finds the target for a point: the greatest depth wins, then the nearest centre, then the earlier
// entry. While a target is pressed it gets everything, whatever the window, the point, the filter
// or its enabled flag.
WindowMouse* MouseCursor::hitTest(Platform::Ui::Window* window, std::int32_t x, std::int32_t y,
                                  const HitFilter& filter)
{
    // A handler that pumps messages leaves the dispatcher inert for them.
    if (nesting_ > 1) {
        return nullptr;
    }
    if (pressed_ != nullptr) {
        return pressed_;
    }
    if (indexStale_) {
        rebuildIndex();
    }
    WindowMouse* best = nullptr;
    std::int32_t bestDistance = 0;
    const auto consider = [&](const Entry& entry) {
        if (entry.rect == nullptr) {
            return;
        }
        const WindowRect& r = *entry.rect;
        if (!r.contains(x, y)) {
            return;
        }
        // The filter comes last because it may call into the target: it is asked only about one
        // that would win. A target it refuses is passed over, and one below can still be found.
        WindowMouse* target = entry.target;
        if (target->window != window || !target->visible) {
            return;
        }
        if (best != nullptr && target->depth < best->depth) {
            return;
        }
        // Sum of the horizontal and vertical way to the centre, which favours a small rectangle
        // lying within a large one of equal depth. At x 30 on the shared centre row, one from 0 to
        // 100 is 20 away and one from 20 to 50 only 5.
        const std::int32_t distance = std::abs(r.x + r.width / 2 - x) + std::abs(r.y + r.height / 2 - y);
        if (best != nullptr && target->depth == best->depth && distance >= bestDistance) {
            return;
        }
        if (filter && !filter(*target)) {
            return;
        }
        best = target;
        bestDistance = distance;
    };
    if (!indexed_) {
        for (const Entry& entry : entries_) {
            consider(entry);
        }
    } else if (x >= gridLeft_ && x < gridRight_ && y >= gridTop_ && y < gridBottom_) {
        // Cells are numbered row by row. With 4 columns and cells of 25 by 25, a point 30 right
        // and 70 below the corner lies in column 1 of row 2, which is cell 9.
        const auto cell =
            static_cast<std::size_t>((y - gridTop_) / cellHeight_ * columns_ + (x - gridLeft_) / cellWidth_);
        for (std::uint32_t k = cellStarts_[cell]; k < cellStarts_[cell + 1]; ++k) {
            const std::size_t index = cellEntries_[k];
            consider(entries_[index]);
            if (indexStale_) {
                // The filter moved a target: the rest goes as the full scan would go on.
                for (std::size_t rest = index + 1; rest < entries_.size(); ++rest) {
                    consider(entries_[rest]);
                }
                break;
            }
        }
    }
    // The enabled flag is tested only on the winner, so a disabled target covers what lies beneath
    // it instead of letting the event through.
    return best != nullptr && best->enabled ? best : nullptr;
}

// currentShape_ is the shape wanted and appliedShape_ the one set last. The class cursor is
// compared as well, because a change made to it elsewhere would otherwise go unnoticed.
void MouseCursor::updateWindowCursor()
{
    if (currentShape_ == appliedShape_ && Platform::Ui::classCursor() == currentShape_) {
        return;
    }
    Platform::Ui::setClassCursor(currentShape_);
    appliedShape_ = currentShape_;
}

// Ends the focus unless except holds it, so a press on the focused target keeps it. The result
// tells whether a focus really ended; the right press needs that to hold back the context menu.
bool MouseCursor::killFocus(WindowMouse* except)
{
    if (focus_ == nullptr || focus_ == except) {
        return false;
    }
    WindowMouse* target = focus_;
    target->focused = 0;
    target->onKillFocus(except);
    // Turned off on the window recorded when it was turned on, and forgotten, so that the next
    // takeFocus enables it afresh.
    if (ime_.associated) {
        if (ime_.window != nullptr) {
            ime_.window->setInputMethodEnabled(false);
        }
        ime_ = InputMethodState{};
    }
    focus_ = nullptr;
    // Such a hold has no key whose release could end it, so the end of the focus does. A hold on a
    // real key goes on until that key is up.
    if (holdKeyTarget_ != nullptr && holdKey_ == kHoldUntilFocusMoves) {
        releaseHoldKey();
    }
    currentShape_ = defaultShape_;
    updateWindowCursor();
    return true;
}

// The old focus ends first, even when the target already has it, so its handler sees a full loss
// and gain. Null just clears the focus.
void MouseCursor::takeFocus(WindowMouse* target)
{
    killFocus(nullptr);
    if (target == nullptr) {
        return;
    }
    // Giving the window the focus may take it from another window first, which
    // kills the focus; the target takes it only afterwards.
    if (target->window != nullptr) {
        target->window->setFocus();
    }
    focus_ = target;
    target->focused = 1;
    if (target->window != nullptr) {
        if (!ime_.associated) {
            target->window->setInputMethodEnabled(true);
            ime_ = InputMethodState{true, target->window};
        }
    }
}

// One target at a time can hold: another is refused until the first is released, while the holder
// itself may change its key.
bool MouseCursor::setHoldKey(WindowMouse* target, std::int32_t key)
{
    // A null target drops the registration without a release call.
    if (target != nullptr && holdKeyTarget_ != nullptr && holdKeyTarget_ != target) {
        return false;
    }
    holdKeyTarget_ = target;
    holdKey_ = target != nullptr ? key : 0;
    return true;
}

// The registration is cleared before the call, so the handler can register a new hold and that one
// is not wiped afterwards.
void MouseCursor::releaseHoldKey()
{
    WindowMouse* target = holdKeyTarget_;
    holdKeyTarget_ = nullptr;
    holdKey_ = 0;
    if (target != nullptr) {
        target->onHoldKeyRelease();
    }
}

void MouseCursor::trackMouseHover(WindowMouse* target)
{
    // Hover messages go to hover_, so a request from any other target is ignored.
    if (target != nullptr && target == hover_ && target->window != nullptr) {
        target->window->trackMouseHover(true);
    }
}

// Clearing hover_ before the leave handler makes a nested call return at once and keeps the
// handler from being called twice.
void MouseCursor::endHover()
{
    WindowMouse* target = hover_;
    if (target == nullptr) {
        return;
    }
    hover_ = nullptr;
    target->hovered = 0;
    target->onMouseLeave();
    // The leave handler may have destroyed the target; its window outlives it.
    if (mainWindow_ != nullptr) {
        mainWindow_->trackMouseHover(false);
    }
    for (Platform::Ui::Window* window : Platform::Ui::Window::allWindows()) {
        window->trackMouseHover(false);
    }
}

void MouseCursor::beginCapture(std::int32_t x, std::int32_t y, CursorShape shape)
{
    if (pressed_ != nullptr) {
        pressed_->dragging = 1;
        dragActive_ = 1;
        moved_ = 0;
        // The caller's point is relative to the target, the origin is in client pixels. For a
        // target at x 100 pressed at 12 the origin is 112, and a later move to 120 is reported as
        // a drag of 8.
        dragOriginX_ = x + (pressed_->rect != nullptr ? pressed_->rect->x : 0);
        dragOriginY_ = y + (pressed_->rect != nullptr ? pressed_->rect->y : 0);
    } else if (!dragActive_) {
        return;
    }
    currentShape_ = shape;
    // A hidden pointer is kept at this desktop position; onMove puts it back there after each
    // move.
    if (shape == CursorShape::Hidden) {
        const Platform::Ui::ScreenPoint position = Platform::Ui::cursorPosition();
        pinnedX_ = position.x;
        pinnedY_ = position.y;
    }
}

// Takes the hold without starting a drag: the release still reaches the target and counts as
// moved. Since dragActive_ is left alone, this does not by itself turn moves into drag calls.
void MouseCursor::holdPressed()
{
    if (pressed_ != nullptr) {
        pressed_->dragging = 1;
        moved_ = 1;
    }
}

// Only one target picks at a time, so an earlier one is told null, meaning no colour. A running
// drag and the hover end as well, since the next click belongs to the picking and not to the
// target under it.
void MouseCursor::beginPickColor(WindowMouse* target)
{
    if (pickColor_ != nullptr && pickColor_ != target) {
        WindowMouse* previous = pickColor_;
        pickColor_ = nullptr;
        previous->onPickColor(nullptr);
    }
    pickColor_ = target;
    if (pressed_ != nullptr && pressed_->dragging) {
        WindowMouse* pressed = pressed_;
        pressed->dragging = 0;
        pressed->onCaptureEnd();
    }
    pressed_ = nullptr;
    dragActive_ = 0;
    endHover();
    currentShape_ = CursorShape::PickColor;
    updateWindowCursor();
}

void MouseCursor::cancelPickColor()
{
    WindowMouse* target = pickColor_;
    if (target == nullptr) {
        return;
    }
    pickColor_ = nullptr;
    target->onPickColor(nullptr);
    currentShape_ = defaultShape_;
    updateWindowCursor();
}

// Called for the left press that ends the picking and also when a window is deactivated. The
// target gets the colour under the pointer, or null when the pixel cannot be read.
void MouseCursor::finishPickColor()
{
    WindowMouse* target = pickColor_;
    if (target == nullptr) {
        return;
    }
    pickColor_ = nullptr;
    // Inside its own rectangle the click means no colour.
    if (target->rect != nullptr && target->rect->contains(lastMoveX_, lastMoveY_)) {
        target->onPickColor(nullptr);
    } else {
        const Platform::Ui::ScreenPoint position = Platform::Ui::cursorPosition();
        const auto pixel = Platform::Ui::readScreenPixel(position.x, position.y);
        if (pixel) {
            const PickedColor color{pixel->red, pixel->green, pixel->blue};
            target->onPickColor(&color);
        } else {
            target->onPickColor(nullptr);
        }
    }
    currentShape_ = defaultShape_;
    updateWindowCursor();
}

// Handles a move in one of four ways: a drag with hidden pointer, a repeat, an ordinary drag, or
// plain hovering. Repeats stop early because a system can send moves without any motion.
bool MouseCursor::onMove(Platform::Ui::Window& window, std::int32_t x, std::int32_t y)
{
    if (!hasLastMove_ || x != lastMoveX_ || y != lastMoveY_) {
        ToolTips::hideOnMove();
    }
    if (dragActive_ && currentShape_ == CursorShape::Hidden && moved_) {
        std::int32_t screenX = x;
        std::int32_t screenY = y;
        window.clientToScreen(screenX, screenY);
        if (screenX != pinnedX_ || screenY != pinnedY_) {
            // The pointer goes back where it was; the drag sees the way it went, horizontally.
            dragOriginX_ += pinnedX_ - screenX;
            Platform::Ui::setCursorPosition(pinnedX_, pinnedY_);
            // Converting client point (0, 0) gives the client area's desktop corner; subtracting
            // it turns the pinned position into client pixels.
            std::int32_t pinnedClientX = 0;
            std::int32_t pinnedClientY = 0;
            window.clientToScreen(pinnedClientX, pinnedClientY);
            pinnedClientX = pinnedX_ - pinnedClientX;
            pinnedClientY = pinnedY_ - pinnedClientY;
            // The move the warp itself causes is then a repeat and goes nowhere.
            lastMoveX_ = pinnedClientX;
            lastMoveY_ = pinnedClientY;
            hasLastMove_ = true;
            // With the pin at 500 and the pointer at 507 the origin has moved 7 to the left, so
            // the offset passed here is 7 greater than before. The vertical way is dropped because
            // the vertical origin stays.
            if (pressed_ != nullptr && pressed_->dragging) {
                pressed_->onMouseDrag(pinnedClientX - dragOriginX_, pinnedClientY - dragOriginY_);
            }
            updateWindowCursor();
            return true;
        }
    }
    if (hasLastMove_ && x == lastMoveX_ && y == lastMoveY_) {
        return true;
    }
    lastMoveX_ = x;
    lastMoveY_ = y;
    hasLastMove_ = true;
    // While a colour is picked moves are only recorded; finishPickColor reads the last one.
    if (pickColor_ != nullptr) {
        return true;
    }
    if (dragActive_) {
        if (!moved_) {
            const std::int32_t dx = x - dragOriginX_;
            const std::int32_t dy = y - dragOriginY_;
            if (dx == 0 && dy == 0) {
                return false;
            }
            int width = 1;
            int height = 1;
            dragSize(width, height);
            // A press becomes a drag when it goes far enough or lasts long enough. With a size of
            // 4 and a time of 500 ms, a move of 3 pixels after 200 ms is held back, but passes
            // after 600 ms, and a move of 4 passes at once.
            if (std::abs(dx) < width && std::abs(dy) < height &&
                now() - lastPressTick_ < static_cast<std::uint64_t>(doubleClickTime())) {
                return false;
            }
            // Stays set for the rest of the drag, so coming back near the origin does not stop the
            // drag calls.
            moved_ = 1;
        }
        if (pressed_ != nullptr && pressed_->dragging) {
            pressed_->onMouseDrag(x - dragOriginX_, y - dragOriginY_);
        }
        updateWindowCursor();
        return false;
    }
    // Reset before the handlers run, so a shape they choose for this move is the one applied at
    // the end.
    currentShape_ = defaultShape_;
    WindowMouse* target = hitTest(&window, x, y);
    // The old target is left before the new one is entered. Either handler may change the hover,
    // so hover_ is compared again before anything more is done with the target.
    if (target != hover_) {
        endHover();
        if (target != nullptr) {
            hover_ = target;
            target->hovered = 1;
            target->onMouseEnter();
            if (hover_ == target) {
                window.trackMouseHover(true);
            }
        }
    }
    if (target != nullptr && hover_ == target) {
        target->onMouseMove(x - target->rect->x, y - target->rect->y);
    }
    updateWindowCursor();
    return false;
}

// Prepares a press: window focus, double click state and hover. A double click needs the same
// button message at exactly the same point within the double click time.
void MouseCursor::pressBookkeeping(Platform::Ui::Window& window, MessageType type, std::int32_t x, std::int32_t y)
{
    ToolTips::hideOnMove();
    if (!window.hasFocus()) {
        window.setFocus();
    }
    const std::uint64_t tick = now();
    if (hasLastPress_ && type == lastPressMessage_ && x == lastPressX_ && y == lastPressY_ &&
        tick - lastPressTick_ < static_cast<std::uint64_t>(doubleClickTime())) {
        // The stored tick stays that of the first press. With 500 ms, presses at 0, 200 and 400
        // make the second and third double clicks, while one at 600 starts anew.
        doubleClick_ = 1;
        return;
    }
    lastPressMessage_ = type;
    lastPressTick_ = tick;
    lastPressX_ = x;
    lastPressY_ = y;
    hasLastPress_ = true;
    doubleClick_ = 0;
    // Hover must be current before the press is dispatched.
    if (!hasLastMove_ || x != lastMoveX_ || y != lastMoveY_) {
        onMove(window, x, y);
    }
}

// Ends the hold of the previous target before another becomes pressed; null just lets go. The
// dragging flag falls before the handler is called, and the new target has to start its own drag.
void MouseCursor::switchPressed(WindowMouse* target)
{
    if (target == pressed_) {
        return;
    }
    if (pressed_ != nullptr && pressed_->dragging) {
        WindowMouse* previous = pressed_;
        previous->dragging = 0;
        previous->onCaptureEnd();
    }
    dragActive_ = 0;
    pressed_ = target;
}

// Hands a press in progress to another target; without one it does nothing, so it cannot create a
// press.
void MouseCursor::passCapture(WindowMouse* target)
{
    if (pressed_ != nullptr) {
        switchPressed(target);
    }
}

bool MouseCursor::leftPress(Platform::Ui::Window& window, std::int32_t x, std::int32_t y)
{
    WindowMouse* target = hitTest(&window, x, y);
    killFocus(target);
    switchPressed(target);
    // A target still holding from another button gets no second press call. pressed_ is compared
    // because the capture end handler of the previous target may have changed it.
    if (target != nullptr && pressed_ == target && !target->dragging) {
        target->onLButtonDown(x - target->rect->x, y - target->rect->y);
    }
    updateWindowCursor();
    // The result tells whether the handler took the hold, for instance through beginCapture or
    // holdPressed.
    return target != nullptr && pressed_ == target && target->dragging;
}

bool MouseCursor::otherPress(Platform::Ui::Window& window, const Message& message, bool right)
{
    cancelPickColor();
    pressBookkeeping(window, message.type, message.x, message.y);
    window.setCapture();
    // Targets that do not take this button are passed over, so the press can reach one lying
    // beneath them.
    WindowMouse* target = hitTest(&window, message.x, message.y, [right](WindowMouse& m) {
        return right ? m.acceptRightButton != 0 : m.acceptMiddleButton != 0;
    });
    // Remembered until the release, where buttonRelease uses it to end the click without a context
    // menu.
    const bool released = killFocus(target);
    if (right) {
        rightPressReleasedFocus_ = released ? 1 : 0;
    }
    switchPressed(target);
    if (target != nullptr && pressed_ == target && !target->dragging) {
        const std::int32_t x = message.x - target->rect->x;
        const std::int32_t y = message.y - target->rect->y;
        if (right) {
            target->onRButtonDown(x, y);
        } else {
            target->onMButtonDown(x, y);
        }
    }
    updateWindowCursor();
    return target != nullptr && pressed_ == target && target->dragging;
}

// Delivers the release only to a target that has the hold. pressed_ is not reset here: that
// happens when CaptureChanged arrives.
bool MouseCursor::buttonRelease(Platform::Ui::Window& window, const Message& message, int button)
{
    HitFilter filter;
    if (button == kRight) {
        filter = [](WindowMouse& m) { return m.acceptRightButton != 0; };
    } else if (button == kMiddle) {
        filter = [](WindowMouse& m) { return m.acceptMiddleButton != 0; };
    }
    WindowMouse* target = hitTest(&window, message.x, message.y, filter);
    const bool dragged = target != nullptr && target->dragging;
    // Read before the release handler runs, as that may start or end things that change moved_.
    const bool wasMoved = moved_ != 0;
    if (dragged) {
        const std::int32_t x = message.x - target->rect->x;
        const std::int32_t y = message.y - target->rect->y;
        if (button == kLeft) {
            target->onLButtonUp(x, y);
        } else if (button == kRight) {
            target->onRButtonUp(x, y);
        } else {
            target->onMButtonUp(x, y);
        }
    }
    updateWindowCursor();
    if (button == kRight && rightPressReleasedFocus_) {
        // The click that ended an edit opens no context menu.
        rightPressReleasedFocus_ = 0;
        window.releaseCapture();
        return true;
    }
    window.releaseCapture();
    // True only for a hold that counted as moved, so a press and release on the spot is told apart
    // from a drag.
    return dragged && wasMoved;
}

// A drag in progress sees the key first, then the focus, then the shortcuts. With a focus the
// shortcuts are not tried even if it declines the key; SysKeyDown differs there.
bool MouseCursor::keyDown(const Message& message)
{
    cancelPickColor();
    if (dragActive_ && pressed_ != nullptr) {
        // Keys 37 to 40 count as motion even when the target declines them, which also lifts the
        // threshold for the following mouse moves.
        if (message.key >= 37 && message.key <= 40) {
            moved_ = 1;
        }
        if (pressed_->onDragKeyDown(message.key)) {
            moved_ = 1;
            return true;
        }
    }
    if (focus_ != nullptr) {
        return focus_->onKeyDown(message.key);
    }
    return Shortcut::execute(message.key);
}

// Follows dragged files over the targets that accept drops and reports the answer through
// message.drop. Without files there is nothing to offer, and the drop hover stays as it is.
bool MouseCursor::dragOver(Platform::Ui::Window& window, const Message& message, bool drop)
{
    if (message.drop == nullptr || message.drop->files.empty()) {
        return true;
    }
    WindowMouse* target =
        hitTest(&window, message.x, message.y, [](WindowMouse& m) { return m.acceptDrop != 0; });
    // Each move and the drop carry their own answer: a target that refuses the drop after
    // taking the moves must not be reported as having taken it.
    message.drop->accepted = false;
    if (drop) {
        ToolTips::hide();
    }
    // Cleared before the leave call for the same reason as in endHover. The handler may remove the
    // new target or change the drop hover, hence the check that follows.
    if (target != dropHover_) {
        if (WindowMouse* previous = dropHover_) {
            dropHover_ = nullptr;
            previous->onDragLeave();
        }
        dropHover_ = target;
    }
    if (target == nullptr || dropHover_ != target) {
        return true;
    }
    const std::int32_t x = message.x - target->rect->x;
    const std::int32_t y = message.y - target->rect->y;
    if (drop) {
        if (target->onDrop(x, y, *message.drop)) {
            message.drop->accepted = true;
        }
    } else if (target->onDragOver(x, y, *message.drop)) {
        message.drop->accepted = true;
        // The window comes forward only once a target has agreed to take the files, not for merely
        // passing over it.
        if (!window.isActive()) {
            window.activate();
        }
    }
    return true;
}

bool MouseCursor::procMessage(Platform::Ui::Window& window, const Message& message)
{
    // A handler that pumps messages comes back in here with a count of 2, and hitTest then finds
    // nothing, so no second target is pressed or entered while the first is at work.
    const Nesting nesting(nesting_);
    switch (message.type) {
    case MessageType::MouseMove:
        return onMove(window, message.x, message.y);
    case MessageType::LButtonDown: {
        // This press is used up by the picking: it presses no target, takes no capture and does
        // not count towards a double click.
        if (pickColor_ != nullptr) {
            finishPickColor();
            return false;
        }
        pressBookkeeping(window, message.type, message.x, message.y);
        window.setCapture();
        const int mode = altLeftClickMode();
        const bool alt = (message.keyState & Platform::Ui::KeyStateAlt) != 0;
        // Mode 1 takes Alt anywhere; mode 2 only where timelineContains is set and confirms the
        // point.
        if ((mode == 1 && alt) ||
            (mode == 2 && alt && timelineContains && timelineContains(&window, lastMoveX_, lastMoveY_))) {
            // Treated as a right press; its release still takes the left path.
            WindowMouse* target = hitTest(&window, message.x, message.y,
                                          [](WindowMouse& m) { return m.acceptRightButton != 0; });
            rightPressReleasedFocus_ = killFocus(target) ? 1 : 0;
            switchPressed(target);
            if (target != nullptr && pressed_ == target && !target->dragging) {
                target->onRButtonDown(message.x - target->rect->x, message.y - target->rect->y);
            }
            updateWindowCursor();
            return target != nullptr && pressed_ == target && target->dragging;
        }
        return leftPress(window, message.x, message.y);
    }
    case MessageType::LButtonUp:
        return buttonRelease(window, message, kLeft);
    case MessageType::RButtonDown:
        return otherPress(window, message, true);
    case MessageType::RButtonUp:
        return buttonRelease(window, message, kRight);
    case MessageType::MButtonDown:
        return otherPress(window, message, false);
    case MessageType::MButtonUp:
        return buttonRelease(window, message, kMiddle);
    // The common end of every press, whether the button was released or the capture was lost to
    // something else. A target still holding learns of it through onCaptureEnd.
    case MessageType::CaptureChanged:
        if (pressed_ != nullptr && pressed_->dragging) {
            WindowMouse* previous = pressed_;
            previous->dragging = 0;
            previous->onCaptureEnd();
        }
        pressed_ = nullptr;
        dragActive_ = 0;
        currentShape_ = defaultShape_;
        updateWindowCursor();
        return true;
    case MessageType::MouseWheel: {
        // An Alt release after Alt+wheel must not open the menu bar.
        systemKeyHandled_ = 1;
        const std::uint64_t tick = now();
        const auto latchTime = static_cast<std::uint64_t>(doubleClickTime());
        // The wheel stays with the target that had it last until a pause longer than the latch
        // time. With 500 ms and the last turn at 300, another target under the pointer is refused
        // at 600 but accepted at 900. A refused turn does not extend the latch.
        WindowMouse* target = hitTest(&window, message.x, message.y, [&](WindowMouse& m) {
            return m.acceptWheel != 0 && m.acceptsWheel() &&
                   (&m == lastWheelTarget_ || tick - lastWheelTick_ > latchTime);
        });
        // Turning the wheel anywhere but over the focused target ends the focus, also when no
        // target takes the wheel.
        killFocus(target);
        if (target != nullptr) {
            lastWheelTarget_ = target;
            lastWheelTick_ = tick;
            target->onMouseWheel(message.x - target->rect->x, message.y - target->rect->y, message.delta);
        }
        updateWindowCursor();
        return true;
    }
    case MessageType::MouseHover:
        if (hover_ != nullptr && !hover_->dragging) {
            hover_->onMouseHover();
        }
        return true;
    case MessageType::MouseLeave:
    case MessageType::NcMouseMove:
        endHover();
        // The pointer may come back where it left, as when a popup closed over it by a key:
        // the next move or press there must make the hover current again, not pass as a repeat.
        hasLastMove_ = false;
        return true;
    case MessageType::ContextMenu: {
        cancelPickColor();
        WindowMouse* target = hitTest(&window, message.x, message.y,
                                      [](WindowMouse& m) { return m.acceptContextMenu != 0; });
        if (target != nullptr) {
            target->onContextMenu(message.x - target->rect->x, message.y - target->rect->y);
        }
        return true;
    }
    case MessageType::KeyDown:
        return keyDown(message);
    case MessageType::KeyUp:
        // The hold ends with its own key only; the message is still reported as not handled.
        if (holdKeyTarget_ != nullptr && holdKey_ == message.key) {
            releaseHoldKey();
        }
        return false;
    case MessageType::Char:
        return focus_ != nullptr && focus_->onChar(message.character);
    case MessageType::SysKeyDown: {
        // A key held down repeats the first answer without running its command again.
        if (message.repeat) {
            return systemKeyHandled_ != 0;
        }
        cancelPickColor();
        bool handled = focus_ != nullptr && focus_->onKeyDown(message.key);
        // A key the focus declines still gets its chance as a shortcut. The answer is kept because
        // the SysChar and SysKeyUp messages of the same key have to give the same one.
        if (!handled) {
            handled = Shortcut::execute(message.key);
        }
        systemKeyHandled_ = handled ? 1 : 0;
        return handled;
    }
    case MessageType::SysKeyUp:
        if (holdKeyTarget_ != nullptr && holdKey_ == message.key) {
            releaseHoldKey();
        }
        return systemKeyHandled_ != 0;
    case MessageType::SysChar:
        return systemKeyHandled_ != 0;
    case MessageType::ImeStartComposition:
        // If no focus takes the composition, the input method is switched off and the record
        // cleared, just as killFocus does.
        if (!(focus_ != nullptr && focus_->procFocusIme(ime_)) && ime_.associated) {
            if (ime_.window != nullptr) {
                ime_.window->setInputMethodEnabled(false);
            }
            ime_ = InputMethodState{};
        }
        return false;
    case MessageType::ImeComposition:
        // Text arriving without a focus or after the input method was switched off is dropped.
        if (focus_ != nullptr && ime_.associated && !message.text.empty()) {
            focus_->onImeString(message.text);
        }
        return false;
    case MessageType::KillFocus:
        killFocus(nullptr);
        return true;
    case MessageType::Activate:
        if (message.flag) {
            // A press into an inactive window activates it only after the press has been
            // handled here, and the press may just have taken the hold: the capture's end
            // settles it instead.
            const bool pressing = pressed_ != nullptr && pressed_->dragging;
            if (holdKeyTarget_ != nullptr && !pressing) {
                // The key may have come up while another window received the messages, so its
                // KeyUp never arrived here. The present key state, or the missing focus, then ends
                // the hold.
                const bool released = holdKey_ == kHoldUntilFocusMoves ? focus_ == nullptr
                                                                       : !Platform::Ui::isKeyDown(holdKey_);
                if (released) {
                    releaseHoldKey();
                }
            }
        } else {
            // A click outside the program's windows arrives here only as a deactivation, and it
            // completes the picking too.
            finishPickColor();
        }
        return false;
    case MessageType::DragOver:
        return dragOver(window, message, false);
    case MessageType::Drop:
        return dragOver(window, message, true);
    case MessageType::DragLeave:
        ToolTips::hide();
        // The drag left the window or was given up, so the last target is told once and forgotten.
        if (WindowMouse* previous = dropHover_) {
            dropHover_ = nullptr;
            previous->onDragLeave();
        }
        return true;
    default:
        return false;
    }
}

}  // namespace Window
