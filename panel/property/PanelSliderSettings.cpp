#include "panel/property/PanelSliderSettings.h"

#include "panel/property/SettingComponent.h"
#include "window/widget/SliderInputControl.h"

namespace Component {

void applyPanelSliderSettings(const SettingComponent* panel, Control::SliderInputControl& slider)
{
    if (panel == nullptr) {
        slider.showCursor = true;
        return;
    }
    // The slider widget reads the drag scale from one place; the panel's settings are it.
    Control::sliderSettings() = {panel->sliderMoveMode, panel->sliderMoveRatio, panel->sliderButtonStep,
                                 panel->sliderWheelStep};
    slider.updateDragScale();
    slider.hidePointerOnDrag = panel->slideMouseHidden != 0;
    slider.hideStepButtons = panel->sliderButtonHidden != 0;
    slider.showThumb = panel->sliderThumb != 0;
    slider.directMove = panel->sliderDirectMove != 0;
    slider.showCursor = panel->sliderCursorHidden == 0;
}

}  // namespace Component
