#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/resource/ResourceService.h"
#include "window/widget/ButtonControl.h"
#include "window/widget/EditControl.h"

namespace Control {

// A short text value on a flat button that turns into a text box when pressed. A pattern
// both checks the typed text and takes the value from it (its first group); the value is
// applied while the user types.
class ButtonInputControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    class Button : public ButtonControl {
    public:
        explicit Button(ButtonInputControl& owner);
        void onLButtonDown(std::int32_t x, std::int32_t y) override;
        void procPaint() override;

        ButtonInputControl& owner;
    };

    class Edit : public EditControl {
    public:
        explicit Edit(ButtonInputControl& owner);
        void onKillFocus(Window::WindowMouse* cause) override;
        void setFocus(bool on) override;
        bool canTakeFocus() override;

        ButtonInputControl& owner;
    };

    // Layout (x, 0, width, 0) in the parent.
    ButtonInputControl(Window::WindowControl* parent, std::int32_t x, std::int32_t width);
    ~ButtonInputControl() override;

    void procPaint() override;
    void procMove() override;

    // The value from a text: the pattern's first group on a whole match, else the default.
    bool setText(const std::wstring& text, bool updateEdit, bool notify);
    void setEditMode(bool on);

    std::wstring valueText;
    std::wstring defaultText;
    // Shown while the value is empty.
    std::wstring placeholderText;
    bool inGesture = false;
    // ECMAScript; the owner keeps it alive. Without one no text matches.
    const wchar_t* pattern = nullptr;
    std::function<void(ButtonInputControl&)> changeCallback;
    std::function<void(ButtonInputControl&)> beginCallback;
    std::function<void(ButtonInputControl&)> endCallback;
    Window::WindowControlList parts;
    std::unique_ptr<Button> button;
    std::unique_ptr<Edit> edit;

private:
    // The whole text matches; group gets the first group, empty when it took no part.
    bool match(const std::wstring& text, std::wstring* group);
    void onTyped();
    void endGesture();

    struct CompiledPattern;
    std::unique_ptr<CompiledPattern> compiled_;
    const wchar_t* compiledFrom_ = nullptr;
};

}  // namespace Control
