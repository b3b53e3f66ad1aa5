#pragma once

#include <string>

namespace System {

// "%f" (six decimals) without trailing zeros and without a final '.',
// independent of the user's locale: 1.5 -> "1.5", 2 -> "2", -0.0000001 -> "-0".
std::wstring formatDouble(double value);

}  // namespace System
