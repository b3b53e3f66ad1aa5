#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "panel/tool/EffectColorModel.h"
#include "window/WindowControlRenderTarget.h"
#include "window/widget/SliderInputControl.h"
#include "window/widget/TextControl.h"

namespace Platform::Draw {
class Bitmap;
}

namespace Component {

class EffectColorSettingComponent;

// The hue ring around the saturation/value square; its picture is rebuilt only when the hue,
// the size or the base angle changes.
class EffectColorCircleControl : public Window::WindowControlRenderTarget {
public:
    EffectColorCircleControl(Window::WindowControlList* list, EffectColorSettingComponent& panel);
    ~EffectColorCircleControl() override;

    void procPaint() override;
    void procMove() override;
    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMouseLeave() override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onCaptureEnd() override;
    void onCaptureCancel() override;

    void updateImage();
    void pickAt(std::int32_t x, std::int32_t y);
    void endDrag();
    // The base angle changed: the picture is built again.
    void invalidateImage() { cachedHue = -1.0f; }

    EffectColorSettingComponent& panel;
    EffectColorCircleGeometry geometry;
    std::unique_ptr<Platform::Draw::Bitmap> image;
    std::int32_t imageSide = 0;
    float cachedHue = -1.0f;
    std::int32_t dragPart = 0;
    std::int32_t hoverPart = 0;
    std::int32_t dragX = 0;
    std::int32_t dragY = 0;
};

// Three labelled sliders of the panel's colour; their edit boxes form one focus group.
class EffectColorInputBase : public Window::WindowControlRenderTarget {
public:
    EffectColorInputBase(Window::WindowControlList* list, EffectColorSettingComponent& panel);
    ~EffectColorInputBase() override;

    void procPaint() override;
    void procMove() override;
    // The sliders show the panel's colour.
    virtual void updateValues() = 0;

    EffectColorSettingComponent& panel;
    Window::WindowControlList rows;
    std::array<std::unique_ptr<Control::TextControl>, 3> labels;
    std::array<std::unique_ptr<Control::SliderInputControl>, 3> sliders;

protected:
    void build(const std::array<const wchar_t*, 3>& names, double maximum, double step);
    virtual void onValue(std::size_t row, double value) = 0;
    void copySliderOptions();
};

class EffectColorInputRGBControl : public EffectColorInputBase {
public:
    EffectColorInputRGBControl(Window::WindowControlList* list, EffectColorSettingComponent& panel);
    void updateValues() override;

protected:
    void onValue(std::size_t row, double value) override;
};

class EffectColorInputHSVControl : public EffectColorInputBase {
public:
    EffectColorInputHSVControl(Window::WindowControlList* list, EffectColorSettingComponent& panel);
    void updateValues() override;

protected:
    void onValue(std::size_t row, double value) override;
};

// The current colour with the previous one in its lower right corner; a click on the previous
// square swaps the two.
class EffectColorPreviewControl : public Window::WindowControlRenderTarget {
public:
    EffectColorPreviewControl(Window::WindowControlList* list, EffectColorSettingComponent& panel);

    void procPaint() override;
    void procMove() override;
    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMouseLeave() override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;

    EffectColorSettingComponent& panel;
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    bool hoveredPrevious = false;
};

}  // namespace Component
