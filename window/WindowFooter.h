#pragma once

#include <optional>
#include <string>

namespace Platform::Ui {
class Window;
}

namespace Window {

// Status strip along the bottom of the main window.
class WindowFooter {
public:
    explicit WindowFooter(Platform::Ui::Window& window);

    // Shows the text, followed by the extra text after a space; an empty text clears it.
    void setStatus(const std::wstring& text, const std::optional<std::wstring>& extra, double progress);
    const std::wstring& getStatus() const { return status_; }
    double getProgress() const { return progress_; }

private:
    Platform::Ui::Window& window_;
    std::wstring status_;
    double progress_ = 0.0;
};

}  // namespace Window
