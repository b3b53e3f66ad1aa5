/*
 * Keeps a single popup list for the process, held in one static state that the methods share. A
 * caller runs initialize, then addItem for each choice, then show; a press in the popup goes
 * through execute to the callable stored under the selected row. Closing drops rows and callables
 * together, so the list is filled again before each opening. The popup window itself is kept and
 * reused until reset.
 */
#include "window/ListBox.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/Singleton.h"
#include "media/resource/ResourceService.h"
#include "platform/ui/ListPopup.h"
#include "platform/ui/Window.h"
#include "window/WindowService.h"

namespace Window {

namespace {

struct State {
    std::unique_ptr<Platform::Ui::ListPopup> window;
    // Also set for a window just made, so that the guard in hide lets the first cleaning through.
    bool shown = false;
    const void* owner = nullptr;
    std::unordered_map<std::int32_t, std::function<void()>> entries;
    std::int32_t current = -1;
    std::optional<std::vector<Platform::Ui::ScreenRect>> screens;
    std::optional<std::int32_t> mainHeight;
};

State& state()
{
    static State s;
    return s;
}

// Gives 0 without a service or main window, which listHeight turns into its smallest cap of 256.
std::int32_t mainWindowHeight()
{
    if (state().mainHeight) {
        return *state().mainHeight;
    }
    auto* service = System::Singleton<WindowService>::getInstance();
    Platform::Ui::Window* main = service != nullptr ? service->getMainWindow() : nullptr;
    return main != nullptr ? main->geometry().height : 0;
}

}  // namespace

void* ListBox::initialize(void* owner)
{
    State& s = state();
    if (!s.window) {
        if (Platform::Ui::ListPopup::create(s.window) != Platform::Os::kOk) {
            throw System::makeHResultException("CreateWindowExW", "Window::ListBox::initialize",
                                               Platform::Os::kFail);
        }
        s.window->onKeyDown = [](int key) {
            if (key == 27) {
                hide();
            }
        };
        // With control set the list stays open for further choices; otherwise it closes after the
        // entry has run.
        s.window->onLeftPress = [](bool control) {
            execute();
            if (control) {
                return true;
            }
            hide();
            return false;
        };
        // A press outside or the focus gone.
        s.window->onClosed = [] { hide(); };
        if (const auto* resources = System::Singleton<Resource::ResourceService>::getInstance()) {
            const Resource::DialogFont& font = resources->gdiFonts.normalFont;
            s.window->setFont(font.family, font.pixelHeight, font.weight);
        }
        s.shown = true;
    }
    hide();
    // Set after hide, which leaves the current row at 0.
    s.current = -1;
    return owner;
}

void ListBox::addItem(const std::wstring& text, std::function<void()> callable, bool makeCurrent)
{
    State& s = state();
    if (!s.window) {
        return;
    }
    const std::int32_t index = s.window->addString(text);
    s.entries.emplace(index, std::move(callable));
    if (makeCurrent) {
        s.current = index;
    }
}

std::int32_t ListBox::listHeight(std::int32_t count, std::int32_t itemHeight, std::int32_t mainHeight)
{
    // Ten rows of 20 beside a main window of 1200 give min(200, 300) + 4 = 204; twenty rows give
    // 304.
    const std::int64_t all = static_cast<std::int64_t>(count) * itemHeight;
    return static_cast<std::int32_t>(std::min<std::int64_t>(all, std::max(mainHeight / 4, 256))) + 4;
}

Platform::Ui::ScreenRect ListBox::placement(std::int32_t screenX, std::int32_t screenY, std::int32_t width,
                                            std::int32_t height, std::int32_t anchorHeight,
                                            const Platform::Ui::ScreenRect& desktop)
{
    // With the desktop's bottom at 1080, a list 104 high for an anchor of 20 at y 1000 would end
    // at 1124, so it opens above, at 896. The sums are 64-bit so that they cannot overflow.
    const std::int64_t bottom = static_cast<std::int64_t>(desktop.y) + desktop.height;
    const bool above = static_cast<std::int64_t>(screenY) + height + anchorHeight > bottom;
    return {screenX, above ? screenY - height : screenY + anchorHeight, width, height};
}

void ListBox::show(Platform::Ui::Window* host, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t anchorHeight, const void* owner)
{
    State& s = state();
    if (s.shown || !s.window) {
        return;
    }
    s.shown = true;
    s.owner = owner;
    if (host != nullptr) {
        host->clientToScreen(x, y);
    }
    const std::int32_t height = listHeight(s.window->count(), s.window->itemHeight(), mainWindowHeight());
    const auto screens = s.screens ? *s.screens : Platform::Ui::screenRects();
    s.window->setGeometry(placement(x, y, width, height, anchorHeight, Platform::Ui::virtualScreen(screens)));
    s.window->setCurrentRow(s.current);
    // Without a current entry the row is -1, while the scroll position starts at 0.
    s.window->setTopIndex(std::max(s.current, 0));
    s.window->show();
}

void ListBox::hide()
{
    State& s = state();
    if (!s.shown) {
        return;
    }
    // Cleared before the window is hidden: should that raise onClosed, the nested call ends at the
    // guard above.
    s.shown = false;
    if (s.window) {
        s.window->hide();
        s.window->clear();
    }
    s.entries.clear();
    s.current = 0;
}

void ListBox::execute()
{
    State& s = state();
    if (!s.shown || !s.window) {
        return;
    }
    const std::int32_t selected = s.window->currentRow();
    if (selected < 0) {
        return;
    }
    const auto found = s.entries.find(selected);
    if (found != s.entries.end() && found->second) {
        // The callable may close the list, which empties the entries: run a copy.
        const std::function<void()> run = found->second;
        run();
    }
}

void ListBox::moveSelection(std::int32_t delta)
{
    State& s = state();
    if (!s.window) {
        return;
    }
    const std::int32_t selected = s.window->currentRow();
    const std::int32_t count = s.window->count();
    // From row 3 of 5, a delta of 4 gives 7, cut to 4; from row 1, a delta of -3 gives -2, raised
    // to 0.
    std::int32_t next = selected >= 0 ? selected + delta : -1;
    if (next >= count) {
        next = count - 1;
    }
    s.window->setCurrentRow(std::max(next, 0));
    execute();
}

bool ListBox::isShown()
{
    return state().shown;
}

const void* ListBox::getOwner()
{
    // Closing leaves the owner in place, so this may name the owner of a list already closed.
    return state().owner;
}

Platform::Ui::ListPopup* ListBox::getWindow()
{
    return state().window.get();
}

void ListBox::setScreensForTest(std::optional<std::vector<Platform::Ui::ScreenRect>> screens)
{
    state().screens = std::move(screens);
}

void ListBox::setMainHeightForTest(std::optional<std::int32_t> height)
{
    state().mainHeight = height;
}

void ListBox::reset()
{
    // Runs while the window still exists to be cleared; current is set later because hide changes
    // it.
    hide();
    State& s = state();
    s.window.reset();
    s.owner = nullptr;
    s.current = -1;
    s.screens.reset();
    s.mainHeight.reset();
}

}  // namespace Window
