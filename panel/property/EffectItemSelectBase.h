#pragma once

#include <cstdint>
#include <optional>

namespace System {
class SelectList;
}

namespace Component {

// The value a Ctrl+wheel step over a list row moves to: a value missing from the
// list goes to the first, a turn towards the user (negative delta) to the next
// value and away to the previous one; none past either end or when nothing changes.
std::optional<std::int32_t> wheelStepValue(const System::SelectList& list, std::int32_t current, std::int32_t delta);

}  // namespace Component
