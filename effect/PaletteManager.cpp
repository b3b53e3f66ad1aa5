#include "effect/PaletteManager.h"

namespace Effect {

void PaletteManager::loadPalettes() {}

}  // namespace Effect
