#include "window/WindowFooter.h"

#include "media/RenderTargetWindow.h"
#include "platform/ui/Window.h"

namespace Window {

WindowFooter::WindowFooter(Platform::Ui::Window& window) : window_(window) {}

void WindowFooter::setStatus(const std::wstring& text, const std::optional<std::wstring>& extra, double progress)
{
    std::wstring shown = text;
    if (extra) {
        shown += L" " + *extra;
    }
    if (shown == status_ && progress == progress_) {
        return;
    }
    status_ = shown;
    progress_ = progress;
    window_.setStatusText(shown);
    if (repaint) {
        repaint();
    }
}

void WindowFooter::paint(Media::RenderTargetWindow& target, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom)
{
    if (status_.empty()) {
        target.fillRectangle(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                             static_cast<float>(bottom), target.brushes.footer.createResource());
        return;
    }
    target.fillRectangle(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                         static_cast<float>(bottom), target.brushes.footerProgress0.createResource());
    if (progress_ > 0.0) {
        const auto done = static_cast<std::int32_t>((right - left) * progress_);
        target.fillRectangle(static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + done),
                             static_cast<float>(bottom), target.brushes.footerProgress1.createResource());
    }
}

}  // namespace Window
