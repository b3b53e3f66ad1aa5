#pragma once

namespace Control {
class SliderInputControl;
}

namespace Component {

class SettingComponent;

// Gives a row's slider the panel's slider settings (drag scale, pointer, buttons, thumb, direct
// move, value mark); without a panel the widget's defaults with the value mark shown.
void applyPanelSliderSettings(const SettingComponent* panel, Control::SliderInputControl& slider);

}  // namespace Component
