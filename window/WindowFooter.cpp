#include "window/WindowFooter.h"

#include "platform/ui/Window.h"

namespace Window {

WindowFooter::WindowFooter(Platform::Ui::Window& window) : window_(window) {}

void WindowFooter::setStatus(const std::wstring& text, const std::optional<std::wstring>& extra, double progress)
{
    std::wstring shown = text;
    if (extra) {
        shown += L" " + *extra;
    }
    status_ = shown;
    progress_ = progress;
    window_.setStatusText(shown);
}

}  // namespace Window
