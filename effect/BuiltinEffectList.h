#pragma once

namespace Effect {

class EffectService;

// The built-in movements and effects, one line each, in the order that fixes
// their default menu order. Registered explicitly: a static library would drop
// registrations made by static initialisers.
void registerBuiltinMovements(EffectService& service);
void registerBuiltinEffects(EffectService& service);

}  // namespace Effect
