/*
 * Builds and runs the slider part of a number row: one slider for a single point of the track, or
 * two for neighbouring points of a section. The view mode, the point count and the section index
 * yield displayIndex, which decides the points that updateValue reads and changeValue writes. The
 * constructor makes both sliders, and procMove then shows or hides the second. pointCount is taken
 * once at construction and drives the layout, so it has to be set before any index or value is
 * worked out.
 */
#include "panel/property/EffectItemNumberControl.h"

#include <algorithm>

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemTimeRangeConverter.h"
#include "effect/item/EffectItemTimeRangeNumber.h"
#include "panel/property/EffectSetting.h"
#include "panel/property/PanelSliderSettings.h"
#include "panel/property/SettingComponent.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/SliderInputControl.h"

namespace Component {

namespace {

// What a typed value may hold: an expression the slider evaluates.
constexpr wchar_t kExpressionFilter[] = L"[0-9+-.*/%^()]";

// With no points the upper bound is held at 0, because std::clamp needs its low bound not above
// its high one; the result is then 0.
std::int32_t clampIndex(std::int32_t index, std::int32_t count)
{
    return std::clamp(index, 0, std::max(count - 1, 0));
}

}  // namespace

// Mode 2 pairs sliders for two or more points, mode 1 for exactly two, and other modes keep one
// slider. A track of 3 points therefore shows two sliders in mode 2 but one in mode 1.
bool EffectItemNumberControl::showsTwoSliders(std::int32_t sectionViewMode, std::int32_t pointCount)
{
    if (sectionViewMode == 2) {
        return pointCount >= 2;
    }
    if (sectionViewMode == 1) {
        return pointCount == 2;
    }
    return false;
}

std::int32_t EffectItemNumberControl::getDisplayIndex(std::int32_t sectionViewMode, std::int32_t pointCount,
                                                      std::int32_t sectionIndex)
{
    std::int32_t last = 0;
    if (showsTwoSliders(sectionViewMode, pointCount)) {
        // The start slider stops one short of the last point so that the end slider has a point to
        // show. With 4 points and section index 3, two sliders give 2 and show points 2 and 3,
        // while a single slider gives 3.
        last = pointCount >= 3 ? pointCount - 2 : 0;
    } else if (pointCount >= 2) {
        last = pointCount - 1;
    }
    return std::min(last, sectionIndex);
}

EffectItemNumberControl::EffectItemNumberControl(EffectSetting* block, Window::WindowControlList& rows,
                                                 const std::shared_ptr<Effect::EffectBase>& effect,
                                                 Effect::EffectItem& item, std::int32_t height)
    : EffectItemNumberBase(block, rows, effect, item, height)
{
    sliderArea = &addChild<Control::LayoutControl>(headerWidth + marginWidth, 0, 0, 0);
    auto start = std::make_unique<Control::SliderInputControl>(sliderArea, 0, 0, 0);
    startSlider = start.get();
    // The children list takes ownership here; startSlider and endSlider stay plain pointers into
    // it.
    children.push_back(std::move(start));
    auto end = std::make_unique<Control::SliderInputControl>(sliderArea, 0, 0, 0);
    endSlider = end.get();
    children.push_back(std::move(end));
    // Without an item the sliders stay without range and callbacks, so changeValue, which uses
    // item unchecked, is not wired up.
    if (this->item == nullptr) {
        return;
    }
    pointCount = static_cast<std::int32_t>(this->item->points.size());
    setUpSlider(*startSlider);
    setUpSlider(*endSlider);
    displayIndex = computeDisplayIndex();
    updateValue();
    procMove();
}

EffectItemNumberControl::~EffectItemNumberControl() = default;

std::int32_t EffectItemNumberControl::sectionViewMode() const
{
    // Without a panel the row acts as in mode 2, with a pair of sliders from two points up.
    return panel != nullptr ? panel->sectionViewMode : 2;
}

bool EffectItemNumberControl::showsTwoSliders() const
{
    return showsTwoSliders(sectionViewMode(), pointCount);
}

std::int32_t EffectItemNumberControl::computeDisplayIndex() const
{
    return getDisplayIndex(sectionViewMode(), pointCount, getSectionIndex());
}

void EffectItemNumberControl::setUpSlider(Control::SliderInputControl& slider)
{
    const Effect::EffectItemNumber& track = *item;
    const double scale = track.scale;
    const auto* timeRange = dynamic_cast<const Effect::EffectItemTimeRangeNumber*>(&track);
    if (track.typeCode == Effect::EffectItemType::TimeRangeNumber && panel != nullptr &&
        panel->displayPositionByFrame != 0 && timeRange != nullptr && timeRange->converter != nullptr) {
        Effect::EffectItemTimeRangeConverter* converter = timeRange->converter;
        // The converter is captured as a plain pointer, so it has to outlive the slider's mapping.
        slider.setMapping([converter](double v, bool) { return converter->toDisplayValue(v); },
                          [converter](double v, bool) { return converter->fromDisplayValue(v); }, 1.0);
    }
    // Limits are divided by the scale to get slider units. With a scale of 100, a maximum of 250
    // becomes 2.5 and the last argument 0.01.
    slider.setRange(track.defaultValue / scale, track.minValue / scale, track.maxValue / scale, 1.0 / scale);
    slider.expressionInput = true;
    slider.edit->filter = kExpressionFilter;
    applyPanelSliderSettings(panel, slider);
    if (!track.unitText.empty()) {
        slider.zeroText = track.unitText;
        auto* service = System::Singleton<Translate::TranslateService>::getInstance();
        if (service != nullptr && Translate::TranslateService::isActive()) {
            slider.zeroText = service->translateEffect(track.unitText, std::wstring(effect->name));
        }
    }
    // The lower bound keeps the factor above zero even for a slider rate of 0.
    slider.positionScale = std::clamp(track.sliderRate, 1e-8, 1.0);
    // Tab moves on among the inputs of the block being built.
    if (block != nullptr) {
        slider.edit->joinGroup(EffectSetting::getFocusGroup());
    }
    slider.beginCallback = [this](Control::SliderInputControl&) { beginGesture(); };
    slider.endCallback = [this](Control::SliderInputControl&) { endGesture(); };
    slider.changeCallback = [this](Control::SliderInputControl& changed) { changeValue(changed); };
}

void EffectItemNumberControl::procMove()
{
    if (sliderArea == nullptr) {
        return;
    }
    if (showsTwoSliders()) {
        const std::int32_t free = fullRect.width - 3 * marginWidth - headerWidth;
        const std::int32_t half = free / 2;
        // Each slider gets half the free width less one pixel: 200 free gives 99 each. A half
        // below 3, negative ones included, falls back to 1 so the width stays positive.
        const std::int32_t width = half < 3 ? 1 : half - 1;
        startSlider->layoutX = 0;
        startSlider->layoutWidth = width;
        endSlider->layoutX = -width;
        endSlider->layoutWidth = width;
        endSlider->visible = 1;
    } else {
        startSlider->layoutX = 0;
        startSlider->layoutWidth = 0;
        // Off the layout as well: laid over the start slider it would paint its stale value
        // over the shown one at the panel's next paint.
        endSlider->layoutX = -1;
        endSlider->layoutWidth = -1;
        endSlider->visible = 0;
    }
}

void EffectItemNumberControl::updateSection()
{
    const std::int32_t next = computeDisplayIndex();
    if (next == displayIndex) {
        return;
    }
    // The index has to change before updateValue, which picks its points by it.
    displayIndex = next;
    updateValue();
    startSlider->procPaint();
    endSlider->procPaint();
}

void EffectItemNumberControl::updateValue()
{
    if (item == nullptr) {
        return;
    }
    // The count is read from the track as it is now, so a track that has lost points since the row
    // was built is still read within its range.
    const std::int32_t count = static_cast<std::int32_t>(item->points.size());
    startSlider->setValue(item->getPointValueDouble(clampIndex(displayIndex, count)));
    if (showsTwoSliders()) {
        endSlider->setValue(item->getPointValueDouble(clampIndex(displayIndex + 1, count)));
    }
}

void EffectItemNumberControl::changeValue(const Control::SliderInputControl& slider)
{
    // The end slider stands for the point after displayIndex: with displayIndex 1 it writes point
    // 2.
    const std::int32_t index = clampIndex(&slider == endSlider ? displayIndex + 1 : displayIndex, pointCount);
    const double value = slider.getValue();
    // Only tracks that move the same way over as many points take the value.
    const Effect::MovementBase* movement = item->movement;
    const std::size_t points = item->points.size();
    // The value and index are captured by copy, so every track that takes the edit gets the same
    // number at the same point.
    const auto write = [value, index](Effect::EffectItemNumber& track, Edit::Object*) {
        track.setValueAt(value, index);
    };
    const auto alike = [movement, points](const Effect::EffectItemNumber& candidate) {
        return candidate.movement == movement && candidate.points.size() == points;
    };
    if (slider.inGesture) {
        applyInGesture(write, {}, alike);
    } else {
        apply(write, {}, alike);
    }
}

}  // namespace Component
