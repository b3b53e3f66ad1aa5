#include "MovementModes.h"

#include <memory>

#include "effect/InterpolationMove.h"
#include "effect/InterpolationRotate.h"
#include "effect/InterpolationSpeed.h"
#include "effect/LinearMove.h"
#include "effect/LinearRotate.h"
#include "effect/LinearSpeed.h"
#include "effect/MovementLookup.h"
#include "effect/MovieRange.h"
#include "effect/RandomMove.h"
#include "effect/SpeedMove.h"
#include "effect/TeleportationMove.h"

namespace TestSupport {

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
