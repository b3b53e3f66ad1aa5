#pragma once

#include <cstdint>

namespace Component {

// A number of the style's "Layout" section, or the fallback without a settings service.
std::int32_t layoutMetric(const char* key, std::int32_t fallback);

}  // namespace Component
