#pragma once

#include <cstdint>
#include <string>

namespace Platform::Os {

// Character classes from the environment, switched to "C.UTF-8" when that is
// not UTF-8; numbers always in the "C" locale, so "%f" and strtod keep the
// point. Called first in main and again after the toolkit has set the locale.
void setupLocale();

// The system's text of an HRESULT (as systemMessage gives it) in the language of the named
// locale ("ja_JP.UTF-8"), for the interface; the plain text when the system lacks that locale.
std::string systemMessageIn(std::int32_t hresult, const char* localeName);

}  // namespace Platform::Os
