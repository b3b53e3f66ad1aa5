#pragma once

#include <regex>

namespace System {

// "\{(.+?)\}": a brace, the shortest non-empty run of characters, a brace;
// the group is the placeholder's name. Built on first use, read-only after.
const std::wregex& placeholderPattern();

}  // namespace System
