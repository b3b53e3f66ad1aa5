/*
 * Shows the logger's recent lines with scrolling, copying and clearing. A timer in the view polls
 * the logger's line counter; when it moved, the view jumps to the newest page, the panel resets
 * the scroll bars and the view paints. Painting copies the page's lines under the logger's mutex
 * and draws them from the bottom up. Position and offset live in the view: bars and dragging write
 * them, then updateScrollBars() limits the position and passes both back to the bars. That method
 * needs the view and both bars to exist.
 */
#include "panel/tool/LogComponent.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <regex>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "dialog/LogSettingDialog.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/TextFormat.h"
#include "media/resource/TextLayout.h"
#include "platform/draw/Brush.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "window/BaseMenu.h"
#include "window/Clipboard.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/WindowService.h"
#include "window/widget/ScrollBarControl.h"
#include "window/widget/TitleHeaderControl.h"

namespace Component {

namespace {

// Used both to measure lineHeight and to draw; the two must stay the same font or lines would
// overlap or drift apart.
constexpr std::size_t kLogFont = 9;
constexpr std::uint32_t kLogInterval = 200;
constexpr std::int32_t kLogExtraWidth = 4096;

System::Logger* logLogger()
{
    return System::Singleton<System::Logger>::getInstance();
}

bool logPlayerPlaying()
{
    auto* render = System::Singleton<Render::RenderService>::getInstance();
    return render != nullptr && render->getPlayer().isPlaying();
}

std::int32_t logBarSize()
{
    return Setting::Metric::scrollBarSize;
}

}  // namespace

// Turns a scroll position, which counts from the oldest line, into store indices, which count from
// the newest. With 100 lines and a page of 20, position 80 gives 0 to 19 and position 50 gives 30
// to 49. With 5 lines and position -15 it gives 0 to 4, and an empty store gives 0 to -1, which is
// no line.
LogPageRange logPageRange(std::int32_t total, std::int32_t position, std::int32_t page)
{
    const std::int32_t first = std::max(total - position - page, 0);
    const std::int32_t last = std::min(total, first + page) - 1;
    return {first, last};
}

LogViewControl::LogViewControl(Window::WindowControlList* list, LogComponent& owner)
    : WindowControlRenderTarget(list, 0, 0, 0, 0), panel(owner)
{
    acceptRightButton = 1;
    acceptWheel = 1;
    if (Font != nullptr) {
        // Rounded up so that neighbouring lines don't overlap, and at least 1 because procMove()
        // and onMouseDrag() divide by it.
        lineHeight = std::max(1, static_cast<std::int32_t>(std::ceil((*Font)[kLogFont].getHeight())));
    }
}

LogViewControl::~LogViewControl()
{
    // The wait callback captures this, so it must be unregistered before the view is gone.
    setTimerRunning(false);
}

void LogViewControl::setTimerRunning(bool running)
{
    // procMove() calls this on each layout; without the test the same handle would be registered
    // again and again.
    if (running == timerRunning_) {
        return;
    }
    auto* windows = System::Singleton<Window::WindowService>::getInstance();
    if (running) {
        timer_.setInterval(kLogInterval);
        if (windows != nullptr) {
            windows->addWaitHandle(timer_.getHandle(), [this] { onTimer(); });
        }
    } else {
        timer_.clear();
        if (windows != nullptr) {
            windows->removeWaitHandle(timer_.getHandle());
        }
    }
    timerRunning_ = running;
}

void LogViewControl::procMove()
{
    // The extra line covers the part of a row left at the top: a height of 100 with lines of 15
    // gives 6 + 1 = 7.
    page = std::max(fullRect.height, 0) / lineHeight + 1;
    setTimerRunning(!panel.isHidden() && visible != 0 && fullRect.width > 0 && fullRect.height > 0);
}

void LogViewControl::onTimer()
{
    // During playback the view isn't refreshed. lastCounter stays as it was, so lines logged
    // meanwhile are noticed at the first tick after playback stops.
    if (logPlayerPlaying()) {
        return;
    }
    System::Logger* logger = logLogger();
    if (logger == nullptr) {
        return;
    }
    const std::uint32_t counter = logger->getLineCounter();
    if (counter == lastCounter) {
        return;
    }
    lastCounter = counter;
    {
        std::lock_guard lock(logger->getMutex());
        total = static_cast<std::int32_t>(logger->getViewList().size());
        // Deliberately past the end: updateScrollBars() lowers it to total - page, the newest
        // page. A new line therefore also ends a look at older ones.
        position = total;
    }
    panel.updateScrollBars();
    procPaint();
}

// Returns copies so that the mutex is free again while text is laid out and drawn. It also
// refreshes total, since the store may have changed after the last tick; logPageRange() keeps the
// indices inside the store even if position is out of date.
std::vector<System::Logger::ViewLine> LogViewControl::copyVisibleLines()
{
    std::vector<System::Logger::ViewLine> lines;
    System::Logger* logger = logLogger();
    if (logger == nullptr) {
        return lines;
    }
    std::lock_guard lock(logger->getMutex());
    const auto& store = logger->getViewList();
    total = static_cast<std::int32_t>(store.size());
    const LogPageRange range = logPageRange(total, position, page);
    for (std::int32_t i = range.first; i <= range.last; ++i) {
        lines.push_back(store[static_cast<std::size_t>(i)]);
    }
    return lines;
}

void LogViewControl::procPaint()
{
    if (panel.isHidden() || fullRect.width <= 0 || fullRect.height <= 0 || !preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    fillArea(brushes->background.createResource());
    System::Logger* logger = logLogger();
    if (Font == nullptr || logger == nullptr) {
        return;
    }
    Resource::TextFormat& format = (*Font)[kLogFont];
    const std::vector<System::Logger::ViewLine> lines = copyVisibleLines();
    for (std::size_t e = 0; e < lines.size(); ++e) {
        const std::wstring text = LogComponent::cleanLogText(lines[e].text);
        const auto layout = Resource::TextLayout::create(format, text.c_str(), 0);
        if (!layout) {
            continue;
        }
        // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
        // 0xff8000 gives 1.0, about 0.5 and 0.
        const std::uint32_t rgb = logger->getColor(lines[e].type);
        const Platform::Draw::SolidColorBrush brush(Platform::Draw::Color{
            static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f, 1.0f});
        // Entry 0 is the newest and ends at the lower edge: with a height of 100 and lines of 15,
        // entries 0, 1 and 2 end at 100, 85 and 70. The place depends on e alone, so a line whose
        // layout failed leaves a gap and doesn't shift the others.
        const float bottom = static_cast<float>(fullRect.height - static_cast<std::int32_t>(e) * lineHeight);
        drawTextLayout(*layout, static_cast<float>(-offset), bottom - layout->getMetrics().height, &brush);
    }
}

void LogViewControl::onRButtonDown(std::int32_t x, std::int32_t y)
{
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, Window::CursorShape::SizeAll);
    }
    // onMouseDrag() works from these starting values with the distance since the press, so
    // rounding doesn't add up over many small moves.
    dragPosition_ = panel.verticalBar->first;
    dragOffset_ = panel.horizontalBar->first;
}

void LogViewControl::onMouseDrag(std::int32_t dx, std::int32_t dy)
{
    // Dragging down shows older lines: 30 pixels with lines of 15 lower the position by 2. The
    // division drops the rest, so less than one line's height doesn't scroll.
    position = dragPosition_ - dy / lineHeight;
    // The inner std::max keeps the upper bound from falling below 0, which std::clamp requires.
    offset = std::clamp(dragOffset_ - dx, 0, std::max(panel.horizontalBar->maximum, 0));
    panel.updateScrollBars();
    procPaint();
}

void LogViewControl::onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta)
{
    Control::ScrollBarControl& bar = *panel.verticalBar;
    // The wheel is handled by the vertical bar, so the point is moved from the view's coordinates
    // to the bar's: with the view at x = 0 and the bar at x = 380, x = 10 becomes -370. The bar's
    // callback then brings the new position back to the view.
    bar.onMouseWheel(x + rect->x - bar.rect->x, y + rect->y - bar.rect->y, delta);
}

LogComponent::LogComponent()
    : Window::WindowClientRenderTarget(L"ログ表示", "Window.log",
                                       Window::PlacementRecord{0.0f, 0.7f, 1.0f, 1.0f, 4, false}, 1),
      controls(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    header = std::make_unique<Control::TitleHeaderControl>(&controls, *this, L"ログ");
    const std::int32_t top = isFloating() ? 0 : Control::TitleHeaderControl::getHeight();
    const std::int32_t s = logBarSize();
    const std::int32_t h = s / 2 + 1;
    verticalBar = std::make_unique<Control::ScrollBarControl>(&controls, -s, top, s, 0);
    verticalBar->step = 3;
    horizontalBar = std::make_unique<Control::ScrollBarControl>(&controls, 0, -h, -s, h);
    view = std::make_unique<LogViewControl>(&controls, *this);
    // The view starts level with the vertical bar and gives up s of the width and h of the height
    // to the two bars.
    view->layoutY = top;
    view->layoutWidth = -s;
    view->layoutHeight = -h;
    verticalBar->changeCallback = [this](Control::ScrollBarControl&, std::int32_t first) {
        view->position = first;
        updateScrollBars();
        view->procPaint();
    };
    horizontalBar->changeCallback = [this](Control::ScrollBarControl&, std::int32_t first) {
        view->offset = first;
        updateScrollBars();
        view->procPaint();
    };
    controls.updateRect();
    // Runs after the layout because it reads the panel's width and the page that the view's
    // procMove() computes; procMove() of the panel keeps the same order.
    updateScrollBars();
}

LogComponent::~LogComponent()
{
    // The view goes first: its drag and wheel handlers reach both bars through the panel.
    view.reset();
    horizontalBar.reset();
    verticalBar.reset();
    header.reset();
}

void LogComponent::updateScrollBars()
{
    LogViewControl& v = *view;
    // Only the upper end is limited here. With fewer lines than fit, the position turns negative:
    // 5 lines and a page of 20 give -15, so the page still ends at the last line, -15 + 20 - 1 =
    // 4.
    v.position = std::min(v.position, v.total - v.page);
    verticalBar->minimum = std::min(v.total - 1, 0);
    verticalBar->maximum = std::max(v.total - 1, 0);
    verticalBar->setPosition(v.position, v.position + v.page - 1);
    horizontalBar->minimum = 0;
    // The range is fixed by the panel's width and doesn't follow the length of the lines.
    horizontalBar->maximum = rectangle.width + kLogExtraWidth;
    horizontalBar->setPosition(v.offset, v.offset + rectangle.width);
}

void LogComponent::procPaint()
{
    if (isHidden()) {
        return;
    }
    // The corner between the two bars belongs to no control.
    paintBackground();
    header->procPaint();
    view->procPaint();
    verticalBar->procPaint();
    horizontalBar->procPaint();
}

void LogComponent::procMove()
{
    controls.updateRect();
    updateScrollBars();
}

void LogComponent::recreateClient(bool visible)
{
    System::Singleton<LogComponent>::recreateInstance(visible);
}

std::wstring LogComponent::cleanLogText(const std::string& line)
{
    // Static, so the expression is compiled once and not for each painted line. The lazy .+? stops
    // at the first match of the rest: "Foo::<lambda_12>::operator ()(3)" becomes
    // "Foo::<lambda>(3)".
    static const std::regex lambda("<lambda.+?>::operator \\(\\)");
    return System::toWideAnsi(std::regex_replace(line, lambda, "<lambda>"));
}

std::wstring LogComponent::makeCopyText(const std::deque<System::Logger::ViewLine>& lines)
{
    std::wstring text;
    // The store holds the newest line first, so walking it backwards gives reading order.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        text += cleanLogText(it->text);
        text += L"\r\n";
    }
    return text;
}

void LogComponent::copyLog()
{
    std::wstring text;
    if (System::Logger* logger = logLogger()) {
        std::lock_guard lock(logger->getMutex());
        text = makeCopyText(logger->getViewList());
    }
    // Outside the lock, so that the logger isn't held up while the clipboard is in use.
    System::Clipboard::setText(text);
}

void LogComponent::clearLog()
{
    if (System::Logger* logger = logLogger()) {
        std::lock_guard lock(logger->getMutex());
        logger->getViewList().clear();
    }
    // The lock has ended by now; painting takes the same mutex in copyVisibleLines() and must not
    // find it held here.
    view->procPaint();
}

void LogComponent::insertLogMenu(Window::BaseMenu& menu)
{
    menu.insertItem(L"ログをコピー", [this] { copyLog(); });
    menu.insertItem(L"ログをクリア", [this] { clearLog(); });
}

void LogComponent::onContextMenu(std::int32_t, std::int32_t)
{
    Window::PopupMenu menu;
    insertLogMenu(menu);
    menu.insertSeparator();
    createWindowMenu(menu);
    menu.show();
}

void LogComponent::createWindowMenu(Window::BaseMenu& menu)
{
    Window::BaseMenu options(menu, L"オプション");
    options.insertItem(L"ログの設定", [] {
        Dialog::LogSettingDialog dialog(L"ログの設定");
        dialog.show();
    });
    WindowClientRenderTarget::createWindowMenu(menu);
}

}  // namespace Component
