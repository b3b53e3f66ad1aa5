/*
 * Turns a place name into a thrown exception, never returning.
 */
#include "effect/NotBuilt.h"

#include "core/Exception.h"

namespace Effect {

void notBuilt(const char* place)
{
    throw System::makeException(place, "not built.");
}

}  // namespace Effect
