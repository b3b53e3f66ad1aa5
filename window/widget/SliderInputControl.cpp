/*
 * Lets a number be dragged, stepped, wheeled or typed, and keeps it in value as a whole count of
 * steps, stepsPerUnit to the unit. Drags, step buttons and the wheel over the surface go through
 * changeValue, the edit box through applyText; both clamp to the range and call changeCallback
 * only when the value changes. beginGesture and endGesture bracket such changes for the owner.
 * setRange fixes the scale that setValue and getValue convert with, and a mapping must be set
 * before it. The drag surface and the edit box share one place, and setEditMode shows one of them
 * at a time.
 */
#include "window/widget/SliderInputControl.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <vector>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/TextLayout.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"
#include "window/WindowHooks.h"

namespace Control {

namespace {

constexpr std::int32_t kShift = 16;
constexpr std::int32_t kControl = 17;
constexpr std::int32_t kAlt = 18;

// Halves away from zero.
std::int64_t nearest(double v)
{
    return static_cast<std::int64_t>(std::llround(v));
}

// std::clamp needs low <= high, so a high below low is raised to it and low wins: limits of 5 and
// 3 give 5.
std::int32_t clampSteps(std::int64_t v, std::int32_t low, std::int32_t high)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, low, std::max(low, high)));
}

const std::vector<Media::IconLine> kMinusLines = {{0.15f, 0.5f, 0.7f, 0.5f, 0.15f}};
const std::vector<Media::IconLine> kPlusLines = {{0.6f, 0.32f, 0.6f, 0.68f, 0.15f}, {0.28f, 0.5f, 0.92f, 0.5f, 0.15f}};
const Media::Icon kMinusIcon{nullptr, nullptr, &kMinusLines};
const Media::Icon kPlusIcon{nullptr, nullptr, &kPlusLines};

Window::MouseCursor* dispatcher()
{
    return System::Singleton<Window::MouseCursor>::getInstance();
}

std::int32_t screenWidth()
{
    const auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    return settings != nullptr ? settings->system.screenWidth : 1920;
}

}  // namespace

// One instance shared by all sliders. The button and wheel steps are read at each use, but the
// drag settings reach a slider only when updateDragScale runs, from setRange or procMove.
SliderSettings& sliderSettings()
{
    static SliderSettings settings;
    return settings;
}

std::wstring formatSteps(std::int32_t value, std::int32_t decimals)
{
    // Widened first, because the magnitude of the lowest 32-bit value does not fit in 32 bits.
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(value));
    std::wstring digits = std::to_wstring(magnitude);
    if (decimals > 0) {
        // At least one digit must stand before the point: -5 with 3 decimals is padded to 0005 and
        // becomes -0.005.
        const auto least = static_cast<std::size_t>(decimals) + 1;
        if (digits.size() < least) {
            digits.insert(0, least - digits.size(), L'0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, L'.');
    }
    return value < 0 ? L"-" + digits : digits;
}

namespace {

// Walks down round numbers: 1000, 500, 250, 125, 50, 25, 10, 5, 2, 1. From 1 it would give 0, so
// callers stop there.
std::int32_t nextSmaller(std::int32_t step)
{
    return step % 2 == 0 ? step / 2 : step * 2 / 5;
}

}  // namespace

// The largest step in the chain that does not exceed the steps one pixel is worth, and at least 1:
// 100 steps per unit at a speed of 6 give 5.
std::int32_t coarseStepFor(std::int32_t stepsPerUnit, float dragSpeed)
{
    std::int32_t step = stepsPerUnit;
    while (static_cast<float>(step) > dragSpeed && step > 1) {
        step = nextSmaller(step);
    }
    return std::max(step, 1);
}

// The same walk with a tenth of the speed: 100 steps per unit at a speed of 60 give 5, where the
// coarse step is 50.
std::int32_t fineStepFor(std::int32_t stepsPerUnit, float dragSpeed)
{
    std::int32_t step = stepsPerUnit;
    while (static_cast<float>(step) * 10.0f > dragSpeed && step > 1) {
        step = nextSmaller(step);
    }
    return std::max(step, 1);
}

std::int32_t stepsOf(double v, std::int32_t stepsPerUnit, std::int32_t offset, std::int32_t minimum,
                     std::int32_t maximum)
{
    // Clamped while still a double, so that the rounding and the added offset stay within 64 bits.
    // A NaN would pass through the clamp, so callers hand in finite numbers only.
    const double scaled = std::clamp(static_cast<double>(stepsPerUnit) * v, -2147483648.0, 2147483647.0);
    const std::int64_t steps = nearest(scaled) + offset;
    return clampSteps(steps, minimum, maximum);
}

// Leaves v untouched when it returns false. With expression set, text holding an operator goes to
// the calculator hook first, if there is one.
bool parseSliderText(const std::wstring& text, bool expression, double& v)
{
    static const std::wregex operators(L"[+-.*/%^()]");
    if (expression && std::regex_search(text, operators)) {
        if (const auto& calc = Window::windowHooks().executeCalc) {
            try {
                const double result = calc(text);
                // A result that is no finite number is a failed evaluation.
                if (std::isfinite(result)) {
                    v = result;
                    return true;
                }
            } catch (const std::exception&) {
                // Falls back to the plain number below.
            }
        }
    }
    const wchar_t* start = text.c_str();
    wchar_t* end = nullptr;
    // wcstod sets errno on a range error but does not clear it, so an old ERANGE would reject a
    // good number.
    errno = 0;
    const double parsed = std::wcstod(start, &end);
    // Text after the leading number is ignored: 12 followed by letters reads as 12.
    if (end == start || errno == ERANGE || !std::isfinite(parsed)) {
        return false;
    }
    v = parsed;
    return true;
}

SliderInputControl::SliderButton::SliderButton(SliderInputControl& owner)
    : ButtonControl(&owner.parts, 0, 0, 0, 0), owner(owner)
{
    acceptWheel = 1;
}

// Sets at most one of the three modes and returns whether the mode changed; with none set the drag
// is coarse. It runs at the press and again on each move, so Shift or Alt can switch the mode in
// mid-drag.
bool SliderInputControl::SliderButton::updateDragMode(bool atPress)
{
    const bool shift = Platform::Ui::isKeyDown(kShift);
    const bool alt = Platform::Ui::isKeyDown(kAlt);
    // A key held at the press outranks the thumb, which would otherwise be tested first.
    if (atPress && (shift || alt)) {
        nearThumb = false;
    }
    const bool oldFine = fineDrag;
    const bool oldAbsolute = absoluteDrag;
    const bool oldThumb = thumbDrag;
    fineDrag = absoluteDrag = thumbDrag = false;
    if (owner.directMove) {
        fineDrag = shift;
        absoluteDrag = !shift;
    } else if (nearThumb) {
        thumbDrag = true;
    } else if (shift) {
        fineDrag = true;
    } else if (alt) {
        absoluteDrag = true;
    }
    return oldFine != fineDrag || oldAbsolute != absoluteDrag || oldThumb != thumbDrag;
}

// Works from the pointer's place, not from a distance: 50 pixels into a surface 200 wide with
// limits of 0 and 1000 gives 250. The multiplication by positionScale undoes the division in
// thumbPosition.
void SliderInputControl::SliderButton::setFromPointer()
{
    Window::MouseCursor* cursor = dispatcher();
    const std::int32_t x = (cursor != nullptr ? cursor->getLastMoveX() : 0) - fullRect.x;
    const double low = owner.minimum;
    const double high = owner.maximum;
    double v = x * (high - low) / std::max(1, fullRect.width) + low;
    v = std::clamp(v, low, std::max(low, high));
    owner.changeValue(nearest(v * owner.positionScale));
}

void SliderInputControl::SliderButton::onLButtonDown(std::int32_t x, std::int32_t)
{
    // Comes before anything that can change the value, so the owner hears of the start before the
    // first change.
    owner.beginGesture();
    updateDragMode(true);
    moved = false;
    if (mouseCursor != nullptr) {
        // The mode must be known by now. The pointer is hidden only in the relative modes, since
        // in the other two its place sets the value.
        const bool hide = owner.hidePointerOnDrag && !thumbDrag && !absoluteDrag;
        mouseCursor->beginCapture(x, 0, hide ? Window::CursorShape::Hidden : Window::CursorShape::PickColor);
    }
    dragStartValue = owner.value;
    dragStartX = x;
    // An absolute drag jumps to the pointer at the press; a thumb drag waits for the first move.
    if (absoluteDrag) {
        setFromPointer();
    }
    procPaint();
}

void SliderInputControl::SliderButton::onMouseDrag(std::int32_t dx, std::int32_t dy)
{
    if (dx != 0 || dy != 0) {
        moved = true;
    }
    if (updateDragMode(false)) {
        // The new mode starts from here.
        Window::MouseCursor* cursor = dispatcher();
        const std::int32_t px = (cursor != nullptr ? cursor->getLastMoveX() : fullRect.x) - fullRect.x;
        const std::int32_t py = (cursor != nullptr ? cursor->getLastMoveY() : fullRect.y) - fullRect.y;
        if (cursor != nullptr) {
            // Begun again at the pointer so that dx, like dragStartValue, counts from here.
            // Otherwise the distance already dragged would be applied a second time in the new
            // mode.
            cursor->beginCapture(px, py, cursor->getCursor());
        }
        moved = true;
        dragStartValue = owner.value;
        dragStartX = px;
        dx = 0;
    }
    if (thumbDrag || absoluteDrag) {
        setFromPointer();
        return;
    }
    std::int64_t next = 0;
    if (fineDrag) {
        next = static_cast<std::int64_t>(dragStartValue) + static_cast<std::int64_t>(dx) * owner.fineStep;
    } else {
        // Whole coarse steps are added to the start value: a dx of 3 at a speed of 6 gives 18, cut
        // to 15 for a coarse step of 5, so a start of 7 becomes 22. The cut is towards zero in
        // both directions.
        const std::int64_t d = nearest(static_cast<double>(dx) * owner.dragSpeed);
        next = static_cast<std::int64_t>(dragStartValue) + d - d % owner.coarseStep;
    }
    owner.changeValue(next);
}

bool SliderInputControl::SliderButton::onDragKeyDown(std::int32_t key)
{
    if (key != 37 && key != 39) {
        return false;
    }
    const std::int32_t step = key == 39 ? 1 : -1;
    const std::int32_t before = owner.value;
    owner.changeValue(static_cast<std::int64_t>(owner.value) + step);
    // The start moves by what the key really changed, so the next drag move keeps the adjustment;
    // at a limit that is 0.
    dragStartValue += owner.value - before;
    return true;
}

void SliderInputControl::SliderButton::onLButtonUp(std::int32_t, std::int32_t)
{
    const bool doubleClick = mouseCursor != nullptr && mouseCursor->isDoubleClick();
    // A press without movement opens the edit box, except in absolute mode, where the press has
    // already set a value. A double click opens it in any mode.
    if ((!moved && !absoluteDrag) || doubleClick) {
        owner.setEditMode(true);
    }
}

void SliderInputControl::SliderButton::onMouseEnter()
{
    ButtonControl::onMouseEnter();
}

void SliderInputControl::SliderButton::onMouseLeave()
{
    ButtonControl::onMouseLeave();
    nearThumb = false;
}

void SliderInputControl::SliderButton::onCaptureEnd()
{
    // setEditMode may have ended the gesture already; endGesture ignores the second call.
    owner.endGesture();
    procPaint();
}

void SliderInputControl::SliderButton::onMouseMove(std::int32_t x, std::int32_t)
{
    if (owner.directMove || mouseCursor == nullptr) {
        return;
    }
    if (owner.showThumb) {
        // Within 5 pixels of the thumb's centre. The flag also decides whether the next press
        // grabs the thumb.
        const bool near = std::abs(owner.thumbPosition() - x) < 6;
        if (near != nearThumb) {
            nearThumb = near;
            procPaint();
        }
    }
    mouseCursor->setCursor(nearThumb ? Window::CursorShape::Hand : Window::CursorShape::SplitWE);
}

void SliderInputControl::SliderButton::onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta)
{
    // Each wheel event is a gesture of its own.
    owner.beginGesture();
    owner.changeValue(static_cast<std::int64_t>(owner.value) + owner.wheelAmount(delta));
    owner.endGesture();
}

// Without Ctrl the surface refuses the wheel, so plain scrolling does not change the value.
bool SliderInputControl::SliderButton::acceptsWheel()
{
    return Platform::Ui::isKeyDown(kControl);
}

void SliderInputControl::SliderButton::procPaint()
{
    if (owner.list->host != nullptr) {
        placeOn(*owner.list->host);
    }
    if (!canPaint()) {
        return;
    }
    const PaintScope scope(*this);
    const std::int32_t w = fullRect.width;
    const std::int32_t h = fullRect.height;
    if (!enabled) {
        fillBody(brushes->grouping);
        return;
    }
    // The thumb is 4 pixels wide, so it is left out on a surface under 8 or when there is no range
    // to show.
    const bool range = owner.maximum > owner.minimum && w >= 8;
    // Centred on the position and kept inside: on a surface 200 wide, position 200 gives 198,
    // moved back to 196.
    const std::int32_t x = std::clamp(owner.thumbPosition() - 2, 0, std::max(0, w - 4));
    const auto bar = [&] {
        if (owner.showCursor && range) {
            fillRectangle(static_cast<float>(x), 0.0f, static_cast<float>(x + 4), static_cast<float>(h),
                          brushes->sliderCursor.createResource());
        }
    };
    const auto thumb = [&] {
        if (!range) {
            return;
        }
        Brush& body = hovered && (nearThumb || owner.directMove) ? brushes->sliderThumbBodyFocus
                                                                 : brushes->sliderThumbBody;
        fillRectangle(static_cast<float>(x), 0.0f, static_cast<float>(x + 4), static_cast<float>(h),
                      body.createResource());
        if (hovered) {
            drawRoundedRectangle(std::max(0, x - 1), 0, std::min(x + 5, w), h, 3.0f,
                                 brushes->sliderThumbBorder.createResource(), 2);
        }
    };
    // The order matters: a thumb under the pointer outranks a drag, and a drag outranks hovering.
    if (nearThumb && hovered) {
        fillBody(brushes->buttonBody);
        thumb();
    } else if (dragging) {
        fillBody(brushes->buttonBodySelect);
        if (owner.showThumb && owner.directMove) {
            thumb();
        } else {
            bar();
        }
    } else if (hovered) {
        fillBody(brushes->buttonBodyHover);
        if (owner.showThumb) {
            thumb();
        } else {
            bar();
        }
    } else {
        fillBody(brushes->buttonBody);
        if (owner.showThumb && owner.showCursor) {
            thumb();
        }
    }
    if (owner.Font == nullptr) {
        return;
    }
    const std::wstring& shown = owner.value == 0 && !owner.zeroText.empty() ? owner.zeroText : owner.valueText;
    Resource::TextFormat& format = (*owner.Font)[0];
    Resource::TextLayout layout([&format, &shown](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create(format, shown.c_str(), 0);
    });
    const Resource::TextLayout::Size size = layout.getSize();
    const auto tw = static_cast<std::int32_t>(std::ceil(size.width));
    const auto th = static_cast<std::int32_t>(std::ceil(size.height));
    drawTextLayout(*layout.createResource(), static_cast<float>((w - tw) / 2), static_cast<float>((h - th) / 2),
                   brushes->text.createResource());
}

SliderInputControl::SliderInputControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                                       std::int32_t height)
    : WindowControlRenderTarget(list, x, y, 0, height), parts(list->host, &fullRect, &clippedRect, depth)
{
    initialize();
}

SliderInputControl::SliderInputControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                                       std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, 0, height), parts(list->host, &fullRect, &clippedRect, depth)
{
    initialize();
}

// The parts go before their list.
SliderInputControl::~SliderInputControl()
{
    edit.reset();
    surface.reset();
    incrementButton.reset();
    decrementButton.reset();
}

void SliderInputControl::initialize()
{
    decrementButton = std::make_unique<RepeatClickButtonControl>(&parts, 0, 0, 0, 0, &kMinusIcon);
    incrementButton = std::make_unique<RepeatClickButtonControl>(&parts, 0, 0, 0, 0, &kPlusIcon);
    surface = std::make_unique<SliderButton>(*this);
    edit = std::make_unique<SliderEdit>(*this);
    for (RepeatClickButtonControl* button : {decrementButton.get(), incrementButton.get()}) {
        const std::int32_t sign = button == incrementButton.get() ? 1 : -1;
        button->pressCallback = [this](RepeatClickButtonControl&) { beginGesture(); };
        button->releaseCallback = [this](RepeatClickButtonControl&) { endGesture(); };
        // The sign is fixed for each button, but buttonStep is read at each click, so pressing
        // Shift during a repeat takes effect at once.
        button->clickCallback = [this, sign](ButtonControl&) { stepBy(sign * buttonStep()); };
    }
    if (Font != nullptr) {
        Resource::TextFormat& format = (*Font)[0];
        // The width of a long sample number; procMove uses it to decide whether the step buttons
        // leave enough room for the text.
        Resource::TextLayout layout([&format](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
            *made = Resource::TextLayout::create(format, L"-999999.000", 0);
        });
        editWidth = static_cast<std::int32_t>(std::ceil(layout.getSize().width));
    }
}

std::int32_t SliderInputControl::buttonStep() const
{
    if (Platform::Ui::isKeyDown(kShift)) {
        return 1;
    }
    // Never less than one step, even when the setting rounds to 0: 100 steps per unit and a
    // setting of 0.1 give 10, a setting of 0.001 gives 1.
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(1, nearest(static_cast<double>(stepsPerUnit) * sliderSettings().buttonStep)));
}

std::int32_t SliderInputControl::wheelAmount(std::int32_t delta) const
{
    const float wheelStep = sliderSettings().wheelStep;
    std::int64_t a = 0;
    if (!Platform::Ui::isKeyDown(kShift)) {
        a = nearest(static_cast<double>(stepsPerUnit) * wheelStep);
    }
    // Shift, or a setting too small to round to a step, gives a single step that keeps the
    // setting's sign.
    if (a == 0) {
        a = wheelStep < 0.0f ? -1 : 1;
    }
    // The limits are symmetric so that the negation below still fits in 32 bits. With an amount of
    // 10, a positive delta gives -10.
    a = std::clamp<std::int64_t>(a, -2147483647, 2147483647);
    return static_cast<std::int32_t>(delta > 0 ? -a : a);
}

void SliderInputControl::stepBy(std::int32_t amount)
{
    changeValue(static_cast<std::int64_t>(value) + amount);
}

// Takes 64 bits so that a sum past the 32-bit limits is clamped instead of wrapping. The callback
// comes last, when value, text and picture already agree.
void SliderInputControl::changeValue(std::int64_t steps)
{
    const std::int32_t next = clampSteps(steps, minimum, maximum);
    if (next == value) {
        return;
    }
    value = next;
    updateText();
    copyToEdit();
    procPaint();
    if (changeCallback) {
        changeCallback(*this);
    }
}

// Nested calls count as one, so the owner gets one begin and one end. The flag is set before the
// callback, which may therefore cause another call without looping.
void SliderInputControl::beginGesture()
{
    if (inGesture) {
        return;
    }
    inGesture = true;
    if (beginCallback) {
        beginCallback(*this);
    }
}

void SliderInputControl::endGesture()
{
    if (!inGesture) {
        return;
    }
    inGesture = false;
    if (endCallback) {
        endCallback(*this);
    }
}

void SliderInputControl::setRange(double newDefault, double newMinimum, double newMaximum, double step)
{
    // setValue applies the mapping itself, so it needs the default as it was given.
    const double unmappedDefault = newDefault;
    if (mapped) {
        newDefault = forwardMap(newDefault, false);
        newMinimum = forwardMap(newMinimum, false);
        newMaximum = forwardMap(newMaximum, true);
        step = mappedStep;
    }
    // With a step of 0.01, a maximum of 10 becomes 1000 steps, stepsPerUnit 100 and decimals 2.
    // Ends too large for 32 bits are capped.
    const auto toSteps = [step](double v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(nearest(v / step), -2147483648LL, 2147483647LL));
    };
    defaultValue = toSteps(newDefault);
    minimum = toSteps(newMinimum);
    maximum = toSteps(newMaximum);
    stepsPerUnit = static_cast<std::int32_t>(std::max<std::int64_t>(1, nearest(1.0 / step)));
    decimals = static_cast<std::int32_t>(std::floor(std::log10(static_cast<double>(stepsPerUnit))));
    // Needs the new limits and stepsPerUnit, as it converts and clamps with them.
    setValue(unmappedDefault);
    updateDragScale();
}

// Only stores the mapping. The limits keep their old scale until setRange runs, which then uses
// this step in place of its own. The inverse must undo the forward map, or getValue will not
// return what setValue was given.
void SliderInputControl::setMapping(std::function<double(double, bool)> forward,
                                    std::function<double(double, bool)> inverse, double step)
{
    forwardMap = std::move(forward);
    inverseMap = std::move(inverse);
    mappedStep = step;
    mapped = true;
}

double SliderInputControl::getValue() const
{
    const double v = static_cast<double>(value) / stepsPerUnit;
    return mapped ? inverseMap(v, false) : v;
}

// Meant for the owner's own changes: it neither calls changeCallback nor repaints.
void SliderInputControl::setValue(double v)
{
    if (mapped) {
        v = forwardMap(v, false);
    }
    // Tested after the mapping, which may itself give an infinity, as a logarithm does for 0. Such
    // values count as 0.
    const std::int32_t steps = stepsOf(std::isfinite(v) ? v : 0.0, stepsPerUnit, 0, minimum, maximum);
    if (steps == value) {
        return;
    }
    value = steps;
    updateText();
    copyToEdit();
}

void SliderInputControl::updateText()
{
    // The text is left empty at zero: painting shows zeroText instead, and the edit box opens
    // blank.
    if (value == 0 && !zeroText.empty()) {
        valueText.clear();
        return;
    }
    valueText = formatSteps(value, decimals);
}

void SliderInputControl::applyText(const std::wstring& text, std::int32_t offset)
{
    // Stays open until setEditMode ends it, so a whole session of typing is one gesture.
    beginGesture();
    double v = 0.0;
    std::int32_t next = value;
    if (parseSliderText(text, expressionInput, v)) {
        next = stepsOf(v, stepsPerUnit, offset, minimum, maximum);
    } else if (text.empty()) {
        // Empty text means the default; other text that cannot be read keeps the present value.
        next = clampSteps(defaultValue, minimum, maximum);
    }
    if (next == value) {
        return;
    }
    // The edit box is not rewritten here, which would disturb the text being typed.
    value = next;
    updateText();
    if (changeCallback) {
        changeCallback(*this);
    }
}

// Finds how many steps a pixel is worth. Mode 0 gives one unit per pixel, mode 1 spreads the range
// over the screen's width, and other modes over the control's own, each scaled by moveRatio as a
// percentage. A range of 1000 steps on a control 200 wide at 100 percent gives 5; with 100 steps
// per unit the coarse step is then 5 and the fine step 1.
void SliderInputControl::updateDragScale()
{
    const SliderSettings& settings = sliderSettings();
    double range = static_cast<double>(maximum) - minimum;
    double span = std::max(1, clippedRect.width);
    if (settings.moveMode == 0) {
        range = stepsPerUnit;
        span = 1.0;
    } else if (settings.moveMode == 1) {
        span = std::max(1, screenWidth());
    }
    // Before the ratio is applied, a pixel is worth at most 10 units; the floor of 0.05 below
    // keeps a drag from standing still.
    double speed = std::min(static_cast<double>(stepsPerUnit) * 10.0, range / span) * settings.moveRatio / 100.0;
    dragSpeed = static_cast<float>(std::max(speed, 0.05));
    coarseStep = coarseStepFor(stepsPerUnit, dragSpeed);
    fineStep = fineStepFor(stepsPerUnit, dragSpeed);
}

std::int32_t SliderInputControl::thumbPosition() const
{
    const std::int32_t width = std::max(1, surface ? surface->fullRect.width : fullRect.width);
    const double range = static_cast<double>(maximum) - minimum;
    // Without a range the thumb sits at the left end, which also avoids a division by 0.
    const double fraction = range > 0 ? (value / positionScale - minimum) / range : 0.0;
    return static_cast<std::int32_t>(nearest(std::clamp(fraction, 0.0, 1.0) * width));
}

void SliderInputControl::copyToEdit()
{
    if (edit) {
        edit->setText(valueText);
    }
}

void SliderInputControl::setEditMode(bool on)
{
    // Closes a drag when the edit box opens and the typing gesture when it closes.
    endGesture();
    // Both flags change before the focus does. The box's setFocus and onKillFocus test its visible
    // flag and would otherwise call back into this method.
    surface->visible = on ? 0 : 1;
    edit->visible = on ? 1 : 0;
    if (on) {
        edit->setText(valueText);
        // All text is selected, so typing replaces the old number.
        edit->setSelection(0, static_cast<std::int32_t>(edit->getText().size()));
        edit->setFocus(true);
        // Numbers are typed without the input method.
        if (edit->window != nullptr) {
            edit->window->setInputMethodEnabled(false);
        }
    } else {
        if (edit->focused && mouseCursor != nullptr) {
            mouseCursor->killFocus(nullptr);
        }
        if (mouseCursor != nullptr) {
            mouseCursor->setCursor(Window::CursorShape::Arrow);
        }
    }
    edit->procPaint();
    surface->procPaint();
}

SliderInputControl::SliderEdit::SliderEdit(SliderInputControl& owner)
    : EditControl(&owner.parts, 0, 0, 0, 0), owner(owner)
{
    visible = 0;
    centerHorizontally = true;
    centerVertically = true;
    acceptWheel = 1;
    static const wchar_t kNumberFilter[] = L"[0-9+-.]";
    filter = kNumberFilter;
    // A bare owner here would name the constructor's parameter, which the lambda does not capture.
    changeCallback = [this](EditControl& box) { this->owner.applyText(box.getText(), 0); };
    endOnEnterOrEscape();
}

void SliderInputControl::SliderEdit::onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta)
{
    // Adds the wheel's steps to the text as typed, then writes the result back: 1.5 at 100 steps
    // per unit with an amount of 10 becomes 1.60.
    owner.applyText(getText(), owner.wheelAmount(delta));
    setText(owner.valueText);
}

void SliderInputControl::SliderEdit::onKillFocus(Window::WindowMouse* cause)
{
    EditControl::onKillFocus(cause);
    if (visible) {
        owner.setEditMode(false);
    }
}

bool SliderInputControl::SliderEdit::procFocusIme(Window::InputMethodState& state)
{
    // The window is taken from the state before the state is cleared below.
    if (state.associated && state.window != nullptr) {
        state.window->setInputMethodEnabled(false);
    }
    state = Window::InputMethodState{};
    return true;
}

void SliderInputControl::SliderEdit::setFocus(bool on)
{
    if (on) {
        if (!visible) {
            // A hidden box is shown first; setEditMode then calls back here with visible set and
            // takes the other branch.
            owner.setEditMode(true);
        } else {
            EditControl::setFocus(true);
        }
    } else {
        onKillFocus(nullptr);
    }
}

bool SliderInputControl::SliderEdit::canTakeFocus()
{
    // The box is hidden outside edit mode, so the slider's flags decide, not its own.
    return owner.visible && owner.enabled;
}

void SliderInputControl::procMove()
{
    const std::int32_t half = fullRect.height / 2;
    // With a height of 24 and an editWidth of 80, the step buttons appear from a width of 104,
    // unless a flag forces them on or off; hiding wins.
    const bool buttons = !hideStepButtons && (alwaysShowStepButtons || fullRect.width >= editWidth + 2 * half);
    decrementButton->visible = buttons ? 1 : 0;
    incrementButton->visible = buttons ? 1 : 0;
    if (buttons) {
        decrementButton->layoutX = 0;
        decrementButton->layoutY = 0;
        decrementButton->layoutWidth = half;
        decrementButton->layoutHeight = 0;
        // Negative numbers count from the right edge: this button takes the last half, and the
        // surface and edit box stop where it starts.
        incrementButton->layoutX = -half;
        incrementButton->layoutY = 0;
        incrementButton->layoutWidth = half;
        incrementButton->layoutHeight = 0;
        surface->layoutX = half;
        surface->layoutWidth = -half;
        edit->layoutX = half;
        edit->layoutWidth = -half;
    } else {
        for (RepeatClickButtonControl* button : {decrementButton.get(), incrementButton.get()}) {
            button->layoutX = button->layoutY = -1;
            button->layoutWidth = button->layoutHeight = -1;
        }
        surface->layoutX = 0;
        surface->layoutWidth = 0;
        edit->layoutX = 0;
        edit->layoutWidth = 0;
    }
    surface->layoutY = 0;
    surface->layoutHeight = 0;
    edit->layoutY = 0;
    edit->layoutHeight = 0;
    parts.updateRect();
    // The width may have changed, and with it the worth of a pixel.
    updateDragScale();
}

void SliderInputControl::procPaint()
{
    // The parts have visible flags of their own, set for the slider's edit mode.
    if (!visible) {
        return;
    }
    for (Window::WindowControl* part : parts.controls) {
        part->procPaint();
    }
}

}  // namespace Control
