#pragma once

#include <string>

namespace Platform::Text {

// Collation of the system locale (English for "C"), per thread: case, kana
// type, width and punctuation ignored, digits compared as numbers.
// Returns -1, 0 or 1.
int compareNatural(const std::wstring& a, const std::wstring& b);

}  // namespace Platform::Text
