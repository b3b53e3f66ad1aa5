/*
 * Keeps the footer's texts and draws them as one strip. The setters compare new values with the
 * stored ones and call the owner's repaint callback only on a difference; paint then chooses what
 * to show from the stored state. setStatus does more than the others: it also switches the cursor,
 * passes the text to the window and forces the drawing before it returns.
 */
#include "window/WindowFooter.h"

#include <algorithm>
#include <cmath>

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/TextLayout.h"
#include "platform/ui/StatusDisplay.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"

namespace Window {

WindowFooter::WindowFooter(Platform::Ui::Window& window) : window_(window) {}

void WindowFooter::setText(const std::optional<std::wstring>& left, const std::optional<std::wstring>& right)
{
    // A missing value leaves its side alone, while an empty string clears it. Changing both sides
    // still costs one repaint.
    bool changed = false;
    if (left && *left != left_) {
        left_ = *left;
        changed = true;
    }
    if (right && *right != right_) {
        right_ = *right;
        changed = true;
    }
    if (changed && repaint) {
        repaint();
    }
}

void WindowFooter::setStatus(const std::wstring& text, const std::optional<std::wstring>& extra, double progress)
{
    std::wstring shown = Translate::TranslateService::translateMessage(text);
    if (extra) {
        shown += L" " + *extra;
    }
    // The comparison uses the translated text with the extra part, so a repeated call with the
    // same progress ends here.
    if (shown == status_ && progress == progress_) {
        return;
    }
    // Progress may advance many times under one text; the cursor is touched only when the text
    // changes.
    if (shown != status_) {
        status_ = shown;
        // Only a new operation drops the notice. Ending the status keeps it, so a notice set while
        // the operation ran appears once the status is empty.
        if (!status_.empty()) {
            notice_.clear();
        }
        const bool busy = !status_.empty();
        if (auto* cursor = System::Singleton<MouseCursor>::getInstance()) {
            cursor->setCursor(busy ? CursorShape::Wait : CursorShape::Arrow);
            cursor->updateWindowCursor();
        }
        // The operation that follows keeps the loop from running; only an
        // override shows over every window before it returns.
        Platform::Ui::setWaitCursor(busy);
    }
    progress_ = progress;
    window_.setStatusText(status_);
    repaintAtOnce();
}

void WindowFooter::setNotice(const std::wstring& text)
{
    if (text == notice_) {
        return;
    }
    notice_ = text;
    if (repaint) {
        repaint();
    }
}

void WindowFooter::clearNotice()
{
    setNotice(L"");
}

void WindowFooter::repaintAtOnce()
{
    if (repaint) {
        repaint();
    }
    Platform::Ui::repaintNow(window_);
}

void WindowFooter::paint(Media::RenderTargetWindow& target, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom)
{
    // While this scope lives, drawing coordinates count from the strip's top left corner, which is
    // why the fills start at 0, 0.
    const Media::RenderTarget::ClipScope clip(target, left, top, right, bottom, true);
    const std::int32_t width = right - left;
    const std::int32_t height = bottom - top;
    if (status_.empty()) {
        target.fillRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                             target.brushes.footer.createResource());
    } else {
        target.fillRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                             target.brushes.footerProgress0.createResource());
        if (progress_ > 0.0) {
            // Rounded down to whole pixels: 0.25 of a strip 801 wide fills 200. A progress above 1
            // is cut by the clip.
            const auto done = static_cast<std::int32_t>(width * progress_);
            target.fillRectangle(0.0f, 0.0f, static_cast<float>(done), static_cast<float>(height),
                                 target.brushes.footerProgress1.createResource());
        }
    }
    if (Font == nullptr) {
        return;
    }
    Resource::TextFormat& format = (*Font)[0];
    const auto textHeight = static_cast<std::int32_t>(std::ceil(format.getHeight()));
    const std::int32_t y = (height - textHeight) / 2;
    // With a height of 24 and text 16 high, y is 4 and the margin 8.
    const std::int32_t margin = height / 3;
    const Platform::Draw::Brush* brush = target.brushes.text.createResource();
    std::int32_t rightWidth = 0;
    if (!right_.empty()) {
        const auto layout = Resource::TextLayout::create(format, right_.c_str(), 0);
        rightWidth = static_cast<std::int32_t>(std::ceil(layout->getMetrics().width));
    }
    const std::int32_t rightX = width - rightWidth - margin;
    if (!right_.empty()) {
        target.drawText(right_.c_str(), format.get(), brush, rightX, y, rightWidth, textHeight);
    }
    // A long left text is cut a margin before the right one.
    const std::int32_t leftLimit = std::min(width, rightX - margin);
    // A running status hides the notice, and a notice hides the left text; the hidden texts stay
    // stored.
    const std::wstring& shown = !status_.empty() ? status_ : !notice_.empty() ? notice_ : left_;
    const std::int32_t leftWidth = leftLimit - margin;
    if (!shown.empty() && leftWidth >= 1) {
        target.drawText(shown.c_str(), format.get(), brush, margin, y, leftWidth, textHeight);
    }
}

}  // namespace Window
