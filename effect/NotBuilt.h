#pragma once

namespace Effect {

// Raises "not built." naming the operation (for example "Effect::TimeControl::preInputVideo"):
// an operation registered before its body exists. Effect classes reach it through
// their declared operation tables, never by overriding an operation to call it.
[[noreturn]] void notBuilt(const char* place);

}  // namespace Effect
