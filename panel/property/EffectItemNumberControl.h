#pragma once

#include <cstdint>

#include "panel/property/EffectItemNumberBase.h"

namespace Control {
class LayoutControl;
class SliderInputControl;
}  // namespace Control

namespace Component {

// The row of a number track: its name button and one slider for the point under the cursor,
// or two for the start and end of the section.
class EffectItemNumberControl : public EffectItemNumberBase {
public:
    EffectItemNumberControl(EffectSetting* block, Window::WindowControlList& rows,
                            const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                            std::int32_t height);
    ~EffectItemNumberControl() override;

    void procMove() override;
    void updateSection() override;
    void updateValue() override;

    // Whether a track of that many points shows a section's start and end ("SectionViewMode").
    static bool showsTwoSliders(std::int32_t sectionViewMode, std::int32_t pointCount);
    // The point the start slider shows for the panel's section index.
    static std::int32_t getDisplayIndex(std::int32_t sectionViewMode, std::int32_t pointCount,
                                        std::int32_t sectionIndex);
    bool showsTwoSliders() const;

    Control::LayoutControl* sliderArea = nullptr;
    Control::SliderInputControl* startSlider = nullptr;
    Control::SliderInputControl* endSlider = nullptr;
    // The track's points when the row was built.
    std::int32_t pointCount = 0;
    std::int32_t displayIndex = 0;

private:
    void setUpSlider(Control::SliderInputControl& slider);
    std::int32_t computeDisplayIndex() const;
    std::int32_t sectionViewMode() const;
    // A slider's change: the value into its point of this track and of the matching tracks.
    void changeValue(const Control::SliderInputControl& slider);
};

}  // namespace Component
