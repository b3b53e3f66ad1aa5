#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/resource/ResourceService.h"
#include "window/widget/ButtonControl.h"
#include "window/widget/EditControl.h"
#include "window/widget/RepeatClickButtonControl.h"

namespace Control {

// The drag scale's settings; the property panel owns them and writes them here.
struct SliderSettings {
    // 0: one unit over one pixel; 1: the range over the screen's width; other: over the slider.
    std::int32_t moveMode = 1;
    std::int32_t moveRatio = 100;
    float buttonStep = 0.001f;
    float wheelStep = 1.0f;
};
SliderSettings& sliderSettings();

// The numeric input: the value as text on a drag surface, two step buttons and a typed
// entry. Values are whole counts of a fixed step, so display, stepping and clamping are exact.
class SliderInputControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    // The drag surface.
    class SliderButton : public ButtonControl {
    public:
        explicit SliderButton(SliderInputControl& owner);
        void onMouseMove(std::int32_t x, std::int32_t y) override;
        void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
        bool onDragKeyDown(std::int32_t key) override;
        void onLButtonDown(std::int32_t x, std::int32_t y) override;
        void onLButtonUp(std::int32_t x, std::int32_t y) override;
        void onMouseEnter() override;
        void onMouseLeave() override;
        void onCaptureEnd() override;
        void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
        bool acceptsWheel() override;
        void procPaint() override;

        // Reads Shift and Alt; true when the mode changed.
        bool updateDragMode(bool atPress);
        // Sets the value from the pointer's last x.
        void setFromPointer();

        SliderInputControl& owner;
        std::int32_t dragStartValue = 0;
        std::int32_t dragStartX = 0;
        bool fineDrag = false;
        bool absoluteDrag = false;
        bool thumbDrag = false;
        bool nearThumb = false;
        // A drag event moved the pointer since the press.
        bool moved = false;
    };

    // The typed entry: opened by a click or Tab, closed by Enter, Escape or any focus loss.
    class SliderEdit : public EditControl {
    public:
        explicit SliderEdit(SliderInputControl& owner);
        void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
        void onKillFocus(Window::WindowMouse* cause) override;
        // Numbers are typed without the input method.
        bool procFocusIme(Window::InputMethodState& state) override;
        void setFocus(bool on) override;
        bool canTakeFocus() override;

        SliderInputControl& owner;
    };

    SliderInputControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t height);
    SliderInputControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t height);
    ~SliderInputControl() override;

    void procPaint() override;
    void procMove() override;

    void setRange(double defaultValue, double minimum, double maximum, double step);
    void setMapping(std::function<double(double, bool)> forward, std::function<double(double, bool)> inverse,
                    double mappedStep);
    double getValue() const;
    // No callback.
    void setValue(double value);
    void updateText();
    // Typed text with an offset in steps; live while typing.
    void applyText(const std::wstring& text, std::int32_t offset);
    void updateDragScale();
    // Sets the value in steps (clamped) as a user change: text, repaint, change callback.
    void changeValue(std::int64_t steps);
    void beginGesture();
    void endGesture();
    // Opens the typed entry with the whole value text selected, or closes it.
    void setEditMode(bool on);
    // The thumb's x in the surface.
    std::int32_t thumbPosition() const;
    // The notch amount in steps for a wheel delta.
    std::int32_t wheelAmount(std::int32_t delta) const;
    std::int32_t buttonStep() const;

    std::int32_t editWidth = 0;
    std::int32_t value = 2147483647;
    std::int32_t defaultValue = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t stepsPerUnit = 1;
    std::int32_t decimals = 0;
    float dragSpeed = 1.0f;
    std::int32_t coarseStep = 1;
    std::int32_t fineStep = 1;
    bool hidePointerOnDrag = false;
    bool hideStepButtons = false;
    bool alwaysShowStepButtons = false;
    bool showThumb = false;
    bool directMove = false;
    std::wstring valueText;
    std::wstring zeroText;
    double positionScale = 1.0;
    bool showCursor = false;
    bool inGesture = false;
    bool expressionInput = false;
    bool mapped = false;
    double mappedStep = 0.0;
    std::function<double(double, bool)> forwardMap;
    std::function<double(double, bool)> inverseMap;
    std::function<void(SliderInputControl&)> changeCallback;
    std::function<void(SliderInputControl&)> beginCallback;
    std::function<void(SliderInputControl&)> endCallback;

    Window::WindowControlList parts;
    std::unique_ptr<RepeatClickButtonControl> decrementButton;
    std::unique_ptr<RepeatClickButtonControl> incrementButton;
    std::unique_ptr<SliderButton> surface;
    std::unique_ptr<SliderEdit> edit;

private:
    void initialize();
    void stepBy(std::int32_t amount);
    // The value text into the entry.
    void copyToEdit();
};

// The value text of a count of steps with that many decimals: 5 → "0.05", -1234 → "-12.34".
std::wstring formatSteps(std::int32_t value, std::int32_t decimals);
// The coarse and fine drag steps for a drag speed, from steps per unit down the 1-2-5 sequence.
std::int32_t coarseStepFor(std::int32_t stepsPerUnit, float dragSpeed);
std::int32_t fineStepFor(std::int32_t stepsPerUnit, float dragSpeed);
// The steps of a typed value: the 32-bit range first, then the offset, then [minimum, maximum].
std::int32_t stepsOf(double v, std::int32_t stepsPerUnit, std::int32_t offset, std::int32_t minimum,
                     std::int32_t maximum);
// The typed text as a number: an expression through the script engine when asked and it has an
// operator, else (or when that fails) a leading decimal number. False when neither gives one.
bool parseSliderText(const std::wstring& text, bool expression, double& v);

}  // namespace Control
