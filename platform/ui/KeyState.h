#pragma once

namespace Platform::Ui {

// Whether a Ctrl key is held now, as the window system last told the program.
bool isControlKeyDown();

}  // namespace Platform::Ui
