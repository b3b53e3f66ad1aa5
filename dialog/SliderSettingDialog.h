#pragma once

#include "dialog/DialogTemplate.h"

namespace Control {
struct SliderSettings;
}

namespace Dialog {

// How far a slider drag, a step button and a wheel notch move a value: the basis of the drag,
// its sensitivity, and the two units.
class SliderSettingDialog final : public DialogTemplate {
public:
    // True on OK with the four values replaced; a cancel leaves them as they were.
    bool show(Platform::Ui::Window* owner, Control::SliderSettings& settings);
};

}  // namespace Dialog
