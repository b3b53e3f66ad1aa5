#pragma once

#include "platform/ui/MessageBox.h"

namespace Dialog {

// Shows the box owned by the main window inside a modal scope; without the
// window service the box has no owner and nothing is disabled or enabled.
int showInBoxFrame(Platform::Ui::MessageBoxRequest request);

}  // namespace Dialog
