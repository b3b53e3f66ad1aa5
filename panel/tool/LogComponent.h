#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/Logger.h"
#include "core/SyncTimer.h"
#include "media/resource/ResourceService.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {
class ScrollBarControl;
class TitleHeaderControl;
}  // namespace Control

namespace Component {

class LogComponent;

// The store indices one page shows: first .. last (index 0 is the newest line), none when
// last < first. position + page = total shows the newest page.
struct LogPageRange {
    std::int32_t first;
    std::int32_t last;
};
LogPageRange logPageRange(std::int32_t total, std::int32_t position, std::int32_t page);

// The lines of the logger's view store, polled every 200 ms while the view has an area, each
// drawn in its message type's colour with the newest at the bottom.
class LogViewControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    LogViewControl(Window::WindowControlList* list, LogComponent& panel);
    ~LogViewControl() override;
    LogViewControl(const LogViewControl&) = delete;
    LogViewControl& operator=(const LogViewControl&) = delete;

    void procPaint() override;
    // Recomputes the page and starts or stops the timer.
    void procMove() override;
    void onRButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;

    // The timer's callback: takes the store's count when the logger's counter moved.
    void onTimer();
    // The lines of the page under the logger's mutex, store order (the newest first).
    std::vector<System::Logger::ViewLine> copyVisibleLines();
    bool isTimerRunning() const { return timerRunning_; }

    LogComponent& panel;
    std::int32_t offset = 0;
    std::int32_t position = 0;
    std::int32_t page = 1;
    std::int32_t total = 0;
    std::int32_t lineHeight = 1;
    std::uint32_t lastCounter = 0;

private:
    void setTimerRunning(bool running);

    Sync::Timer timer_;
    bool timerRunning_ = false;
    std::int32_t dragPosition_ = 0;
    std::int32_t dragOffset_ = 0;
};

// The dockable panel "ログ表示": the most recent lines of the program's log.
class LogComponent : public Window::WindowClientRenderTarget, public Resource::FontResource {
public:
    LogComponent();
    ~LogComponent() override;
    LogComponent(const LogComponent&) = delete;
    LogComponent& operator=(const LogComponent&) = delete;

    void procPaint() override;
    void procMove() override;
    void recreateClient(bool visible) override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void createWindowMenu(Window::BaseMenu& menu) override;

    // Clamps the position and sets both bars from the view's state.
    void updateScrollBars();
    // "ログをコピー" and "ログをクリア".
    void copyLog();
    void clearLog();
    // The panel menu's own entries, before the window entries.
    void insertLogMenu(Window::BaseMenu& menu);

    // Generated lambda names shortened to "<lambda>", then the line as wide text.
    static std::wstring cleanLogText(const std::string& line);
    // Every line oldest first, cleaned, each ended by CRLF.
    static std::wstring makeCopyText(const std::deque<System::Logger::ViewLine>& lines);

    Window::WindowControlList controls;
    std::unique_ptr<Control::TitleHeaderControl> header;
    std::unique_ptr<Control::ScrollBarControl> verticalBar;
    std::unique_ptr<Control::ScrollBarControl> horizontalBar;
    std::unique_ptr<LogViewControl> view;
};

}  // namespace Component
