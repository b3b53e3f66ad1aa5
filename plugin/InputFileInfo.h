#pragma once

#include "effect/EffectHooks.h"

namespace Plugin {

struct InputFile;

// What the effects are told of an open input file.
Effect::InputFileInfo describeInputFile(const InputFile& file);

}  // namespace Plugin
