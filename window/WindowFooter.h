#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Platform::Ui {
class Window;
}

namespace Media {
class RenderTargetWindow;
}

namespace Window {

// Status strip along the bottom of the main window, drawn into its render target.
// Stand-in beyond its band: no texts are drawn and no taskbar progress is shown.
class WindowFooter {
public:
    explicit WindowFooter(Platform::Ui::Window& window);

    // Shows the text, followed by the extra text after a space; an empty text clears it.
    void setStatus(const std::wstring& text, const std::optional<std::wstring>& extra, double progress);
    const std::wstring& getStatus() const { return status_; }
    double getProgress() const { return progress_; }

    // Draws the strip's band: "Footer", or while a status shows "FooterProgress"
    // with the part done in its second colour.
    void paint(Media::RenderTargetWindow& target, std::int32_t left, std::int32_t top, std::int32_t right,
               std::int32_t bottom);
    // Called when the strip must be drawn again.
    std::function<void()> repaint;

private:
    Platform::Ui::Window& window_;
    std::wstring status_;
    double progress_ = 0.0;
};

}  // namespace Window
