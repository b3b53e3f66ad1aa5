#include "effect/movement/MovementParamsManager.h"

namespace Effect {

void MovementParamsManager::loadMovementParams() {}

}  // namespace Effect
