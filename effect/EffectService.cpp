#include "effect/EffectService.h"

namespace Effect {

EffectService::EffectService() = default;
EffectService::~EffectService() = default;

}  // namespace Effect
