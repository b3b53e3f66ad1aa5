#pragma once

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The current scene's camera grid: its interval and its range. OK stores both in the scene,
// without an undo step, and makes them the defaults of new scenes.
class GridCameraDialog final : public DialogTemplate {
public:
    GridCameraDialog();
    // True on OK.
    bool show();
};

}  // namespace Dialog
