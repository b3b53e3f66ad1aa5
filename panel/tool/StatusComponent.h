#pragma once

#include <cstdint>
#include <string>

#include "core/EventService.h"

namespace Edit {
class EditService;
}
namespace Window {
class WindowService;
}

namespace Component {

// Fills the main window's footer from the style's "FooterLeft" and "FooterRight" templates and
// keeps the window title on the project file's name, marked while it has unsaved changes.
class StatusComponent : public Event::EventInstance {
public:
    StatusComponent();
    ~StatusComponent();
    StatusComponent(const StatusComponent&) = delete;
    StatusComponent& operator=(const StatusComponent&) = delete;

    // The value of a template variable; a name not in the table logs a warning and gives "".
    std::wstring expandStatusVariable(const std::wstring& name) const;
    std::wstring expandTemplate(const std::wstring& text) const;
    // The file name after the last separator, with "*" while modified; "" without a path.
    static std::wstring makeWindowTitle(const std::wstring& path, bool modified);

    void updateSceneValues();
    void updateTimeValues();
    void updateFooterText();
    void updateWindowTitle();

    Edit::EditService* editService;
    Window::WindowService* windowService;
    bool modified = false;
    std::int32_t cursorFrameSeen = 0;
    std::int32_t lastFrameSeen = 0;
    std::wstring leftTemplate;
    std::wstring rightTemplate;
    std::wstring leftText;
    std::wstring rightText;
    // The formatted values; those of fixed width keep at most 15 characters.
    std::wstring currentTime;
    std::wstring totalTime;
    std::wstring currentFrame;
    std::wstring totalFrame;
    std::wstring projectName;
    std::wstring sceneName;
    std::wstring resolution;
    std::wstring frameRate;
    std::wstring samplingRate;

private:
    void onFrameOrObject();
};

}  // namespace Component
