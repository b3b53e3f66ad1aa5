#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "media/resource/ResourceService.h"

namespace Platform::Ui {
class Window;
}

namespace Media {
class RenderTargetWindow;
}

namespace Window {

// Status strip along the bottom of the main window, drawn into its render
// target: a left and a right text, or while a long operation runs its status
// text over a progress bar, with the wait cursor, or a notice of its end. The desktop has no taskbar
// progress, so none is shown there.
class WindowFooter : public Resource::FontResource {
public:
    explicit WindowFooter(Platform::Ui::Window& window);

    // Each given text that differs replaces the stored one; a change repaints.
    void setText(const std::optional<std::wstring>& left, const std::optional<std::wstring>& right);
    // The text is translated and followed by the extra text after a space; an
    // empty text ends the status display. The footer shows the change at once.
    void setStatus(const std::wstring& text, const std::optional<std::wstring>& extra, double progress);
    // A word on something finished, shown in the left text's place without the busy look until
    // the user's next press or key (clearNotice) or the next status.
    void setNotice(const std::wstring& text);
    void clearNotice();

    const std::wstring& getStatus() const { return status_; }
    const std::wstring& getNotice() const { return notice_; }
    double getProgress() const { return progress_; }
    const std::wstring& getLeftText() const { return left_; }
    const std::wstring& getRightText() const { return right_; }

    // Draws the strip into the rectangle, clipped to it.
    void paint(Media::RenderTargetWindow& target, std::int32_t left, std::int32_t top, std::int32_t right,
               std::int32_t bottom);
    // Draws the strip into the window's target; the owner fills it.
    std::function<void()> repaint;

private:
    void repaintAtOnce();

    Platform::Ui::Window& window_;
    std::wstring left_;
    std::wstring right_;
    std::wstring status_;
    std::wstring notice_;
    double progress_ = 0.0;
};

}  // namespace Window
