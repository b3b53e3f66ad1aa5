#pragma once

namespace Effect {

// Raises "not built." naming the operation (for example "Effect::TimeControl::preInputVideo"):
// the processing of a catalogue class that is registered before its body exists.
[[noreturn]] void notBuilt(const char* place);

}  // namespace Effect
