/*
 * Fills the shared movement lookup for tests that find modes by name or read them from a track's
 * text. One call registers ten mode objects through shared pointers, and a fixture pairs it with a
 * reset so that its tests do not see each other's modes.
 */
#include "MovementModes.h"

#include <memory>

#include "effect/movement/InterpolationMove.h"
#include "effect/movement/InterpolationRotate.h"
#include "effect/movement/InterpolationSpeed.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/LinearRotate.h"
#include "effect/movement/LinearSpeed.h"
#include "effect/movement/MovementLookup.h"
#include "effect/movement/MovieRange.h"
#include "effect/movement/RandomMove.h"
#include "effect/movement/SpeedMove.h"
#include "effect/movement/TeleportationMove.h"

namespace TestSupport {

// No holding mode is added here, yet MovementTest looks up 移動無し after this call and expects to
// find it.
void addMovementModes()
{
    using Effect::MovementLookup;
    MovementLookup::add(std::make_shared<Effect::MovieRange>());
    MovementLookup::add(std::make_shared<Effect::LinearMove>());
    MovementLookup::add(std::make_shared<Effect::LinearSpeed>());
    MovementLookup::add(std::make_shared<Effect::LinearRotate>());
    MovementLookup::add(std::make_shared<Effect::InterpolationMove>());
    MovementLookup::add(std::make_shared<Effect::InterpolationSpeed>());
    MovementLookup::add(std::make_shared<Effect::InterpolationRotate>());
    MovementLookup::add(std::make_shared<Effect::RandomMove>());
    MovementLookup::add(std::make_shared<Effect::TeleportationMove>());
    MovementLookup::add(std::make_shared<Effect::SpeedMove>());
}

}  // namespace TestSupport
