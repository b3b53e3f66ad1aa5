#include "window/Shortcut.h"

namespace Window {

Shortcut::Shortcut() = default;
Shortcut::~Shortcut() = default;

bool Shortcut::execute(int)
{
    return false;
}

}  // namespace Window
