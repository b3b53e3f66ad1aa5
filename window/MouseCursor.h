#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/Cursors.h"
#include "platform/ui/WindowMessage.h"
#include "window/WindowMouse.h"

namespace Platform::Ui {
class Window;
}

namespace Window {

// Pointer shapes, by their index in the shape table.
using CursorShape = Platform::Ui::CursorShape;

// The one dispatcher of the interface thread: every message of every window of
// the program passes here first and goes to the input target that should get
// it. It owns what spans messages: capture and drag, hover, keyboard focus and
// the input method, the drop-hover and hold-key targets, the colour pick,
// double clicks, wheel latching and the pointer shape.
class MouseCursor {
public:
    // Extra condition of a hit test.
    using HitFilter = std::function<bool(WindowMouse&)>;
    // Hold key meaning: held until the focus moves.
    static constexpr std::int32_t kHoldUntilFocusMoves = 0x10000;

    MouseCursor();
    ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

    // True when the message was consumed and the window's own procedure must not see it.
    bool procMessage(Platform::Ui::Window& window, const Platform::Ui::Message& message);

    void addMouse(WindowMouse* target);
    // Forgets the target and every reference to it.
    void removeMouse(WindowMouse* target);
    // A target's rectangle was written; the hit test reads the rectangles afresh.
    void rectChanged() { indexStale_ = true; }

    // The pressed target starts a drag at (x, y) of its own rectangle.
    void beginCapture(std::int32_t x, std::int32_t y, CursorShape shape);
    // The pressed target shows as pressed until the capture ends and its release is
    // consumed; no drag starts. Buttons click on the press this way.
    void holdPressed();
    // Takes the focus away unless the focus target is except; true when it did.
    bool killFocus(WindowMouse* except);
    void takeFocus(WindowMouse* target);
    // Hands the press over to another target, which then receives the drag and the release
    // (a bar whose press goes on as a drag of its thumb). Nothing without a press.
    void passCapture(WindowMouse* target);
    // Registers the target to hear when the key (or the focus) is released;
    // false while another target holds a key. A null target drops the registration.
    bool setHoldKey(WindowMouse* target, std::int32_t key);
    // Arms hover tracking again when the target is the hover target.
    void trackMouseHover(WindowMouse* target);
    void beginPickColor(WindowMouse* target);

    // Position in the window's client pixels. Null when nothing is hit, and
    // while a handler of the dispatcher runs.
    WindowMouse* hitTest(Platform::Ui::Window* window, std::int32_t x, std::int32_t y,
                         const HitFilter& filter = nullptr);

    // A handler sets the shape; the dispatcher applies it after the handler returns.
    void setCursor(CursorShape shape) { currentShape_ = shape; }
    void setDefaultCursor(CursorShape shape) { defaultShape_ = shape; }
    CursorShape getCursor() const { return currentShape_; }
    CursorShape getAppliedCursor() const { return appliedShape_; }
    void updateWindowCursor();

    // Milliseconds of a steady clock; tests set their own.
    using Clock = std::function<std::uint64_t()>;
    void setClock(Clock clock);
    // Whether a client point of the window lies on the timeline panel; empty while there is none.
    std::function<bool(Platform::Ui::Window* window, std::int32_t x, std::int32_t y)> timelineContains;

    void setMainWindow(Platform::Ui::Window* window) { mainWindow_ = window; }
    Platform::Ui::Window* getMainWindow() const { return mainWindow_; }

    bool isDoubleClick() const { return doubleClick_ != 0; }
    WindowMouse* getPressed() const { return pressed_; }
    WindowMouse* getHover() const { return hover_; }
    WindowMouse* getFocus() const { return focus_; }
    WindowMouse* getDropHover() const { return dropHover_; }
    WindowMouse* getHoldKeyTarget() const { return holdKeyTarget_; }
    std::int32_t getHoldKey() const { return holdKey_; }
    // Whether the press in progress (or the last one) moved far enough to count as a drag.
    bool hasDragMoved() const { return moved_ != 0; }
    WindowMouse* getPickColorTarget() const { return pickColor_; }
    std::int32_t getLastMoveX() const { return lastMoveX_; }
    std::int32_t getLastMoveY() const { return lastMoveY_; }
    const InputMethodState& getInputMethodState() const { return ime_; }
    const std::vector<WindowMouse*>& getMouseList() const { return mice_; }

private:
    bool onMove(Platform::Ui::Window& window, std::int32_t x, std::int32_t y);
    void pressBookkeeping(Platform::Ui::Window& window, Platform::Ui::MessageType type, std::int32_t x,
                          std::int32_t y);
    void switchPressed(WindowMouse* target);
    bool leftPress(Platform::Ui::Window& window, std::int32_t x, std::int32_t y);
    bool otherPress(Platform::Ui::Window& window, const Platform::Ui::Message& message, bool right);
    bool buttonRelease(Platform::Ui::Window& window, const Platform::Ui::Message& message, int button);
    bool keyDown(const Platform::Ui::Message& message);
    bool dragOver(Platform::Ui::Window& window, const Platform::Ui::Message& message, bool drop);
    void releaseHoldKey();
    void endHover();
    void cancelPickColor();
    void finishPickColor();
    std::uint64_t now() const;

    Clock clock_;
    Platform::Ui::Window* mainWindow_ = nullptr;
    CursorShape defaultShape_ = CursorShape::Arrow;
    CursorShape currentShape_ = CursorShape::Arrow;
    CursorShape appliedShape_ = CursorShape::Arrow;
    std::vector<WindowMouse*> mice_;
    // The registration list again, with each target's rectangle beside it, so the
    // hit test reads one rectangle per target and the target only when it is hit.
    struct Entry {
        WindowMouse* target;
        const WindowRect* rect;
    };
    std::vector<Entry> entries_;
    // The entries again by grid cell, so a hit test reads only the rectangles near the
    // point: for each cell, the indices into entries_ of every rectangle overlapping
    // it, ascending, so candidates come in registration order as in a full scan.
    // Rebuilt on the first hit test after a target is added, removed or reports a
    // rectangle change.
    void rebuildIndex();
    bool indexStale_ = true;
    // False while a rectangle's far edge leaves the 32-bit range: the hit test then scans all.
    bool indexed_ = false;
    std::int64_t gridLeft_ = 0;
    std::int64_t gridTop_ = 0;
    std::int64_t gridRight_ = 0;
    std::int64_t gridBottom_ = 0;
    std::int64_t cellWidth_ = 1;
    std::int64_t cellHeight_ = 1;
    std::int64_t columns_ = 0;
    std::int64_t rows_ = 0;
    // cellEntries_[cellStarts_[c] .. cellStarts_[c + 1]) belong to cell c.
    std::vector<std::uint32_t> cellStarts_;
    std::vector<std::uint32_t> cellEntries_;
    InputMethodState ime_;
    WindowMouse* focus_ = nullptr;
    WindowMouse* pressed_ = nullptr;
    WindowMouse* hover_ = nullptr;
    WindowMouse* dropHover_ = nullptr;
    WindowMouse* holdKeyTarget_ = nullptr;
    std::int32_t holdKey_ = 0;
    WindowMouse* pickColor_ = nullptr;
    std::uint8_t dragActive_ = 0;
    std::int32_t dragOriginX_ = 0;
    std::int32_t dragOriginY_ = 0;
    std::uint8_t moved_ = 0;
    std::int32_t pinnedX_ = 0;
    std::int32_t pinnedY_ = 0;
    Platform::Ui::MessageType lastPressMessage_ = Platform::Ui::MessageType::None;
    std::uint64_t lastPressTick_ = 0;
    std::int32_t lastPressX_ = 0;
    std::int32_t lastPressY_ = 0;
    bool hasLastPress_ = false;
    std::int32_t lastMoveX_ = 0;
    std::int32_t lastMoveY_ = 0;
    bool hasLastMove_ = false;
    std::uint64_t lastWheelTick_ = 0;
    const WindowMouse* lastWheelTarget_ = nullptr;
    std::uint8_t doubleClick_ = 0;
    std::uint8_t rightPressReleasedFocus_ = 0;
    std::uint8_t systemKeyHandled_ = 0;
    // Messages being handled at once; above one, a handler is pumping messages.
    int nesting_ = 0;
};

}  // namespace Window
