#pragma once

namespace TestSupport {

// Adds the built-in movement modes to the lookup; MovementLookup::reset() removes them.
void addMovementModes();

}  // namespace TestSupport
