#include "window/Shortcut.h"

namespace Window {

Shortcut::Shortcut() = default;
Shortcut::~Shortcut() = default;

}  // namespace Window
