/*
 * Loading is an empty step, so calling it changes nothing.
 */
#include "effect/MovementParamsManager.h"

namespace Effect {

void MovementParamsManager::loadMovementParams() {}

}  // namespace Effect
