#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "window/WindowClient.h"
#include "window/WindowControl.h"

namespace Control {
class TitleHeaderControl;
}

namespace Platform::Ui {
class ForeignWindow;
}

namespace Plugin {

class CommonPlugin;

// The panel that shows a general plug-in's own window: the title header (floating too), and
// below it the plug-in's window, re-parented into the panel's host window and kept on the control's
// rectangle. The window stays hidden until the panel is first painted visible.
class CommonWindowClient : public Window::WindowClientRenderTarget {
public:
    // Stands for the hosted window in the panel's layout; paints nothing.
    class Control : public Window::WindowControl {
    public:
        Control(Window::WindowControlList* list, CommonWindowClient& owner, std::int32_t top);
        void procPaint() override {}
        void procMove() override;

        CommonWindowClient& owner;
    };

    CommonWindowClient(CommonPlugin* plugin, const std::wstring& name, const std::string& sectionName,
                       std::uint64_t window);
    // Leaves the plug-in's window alive, detached.
    ~CommonWindowClient() override;
    CommonWindowClient(const CommonWindowClient&) = delete;
    CommonWindowClient& operator=(const CommonWindowClient&) = delete;

    void procPaint() override;
    // Lays the controls out; a hidden panel hides the window at once.
    void procMove() override;
    // The framework's items, then "設定" when the plug-in has a configuration entry.
    void createWindowMenu(Window::BaseMenu& menu) override;
    // Detaches the window and has the service build the panel anew around it.
    void recreateClient(bool visible) override;

    CommonPlugin* getPlugin() const { return plugin_; }
    std::uint64_t getWindowHandle() const { return windowHandle_; }
    // Where the plug-in's window is kept, in the host window's client pixels.
    const Window::WindowRect& getWindowRect() const { return control_->fullRect; }

private:
    // Puts the plug-in's window on the control's rectangle.
    void placeWindow();
    void appendConfigItem(Window::BaseMenu& menu);

    CommonPlugin* plugin_;
    std::uint64_t windowHandle_;
    Window::WindowControlList controls_;
    std::unique_ptr<::Control::TitleHeaderControl> header_;
    std::unique_ptr<Control> control_;
    std::unique_ptr<Platform::Ui::ForeignWindow> foreign_;
    bool shown_ = false;
};

}  // namespace Plugin
