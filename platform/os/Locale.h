#pragma once

namespace Platform::Os {

// Character classes from the environment, switched to "C.UTF-8" when that is
// not UTF-8; numbers always in the "C" locale, so "%f" and strtod keep the
// point. Called first in main and again after the toolkit has set the locale.
void setupLocale();

}  // namespace Platform::Os
