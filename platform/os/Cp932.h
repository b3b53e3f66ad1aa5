#pragma once

#include <cstddef>
#include <string>

namespace Platform::Os {

// Code page 932 bytes to wide characters through iconv; ill-formed bytes give U+FFFD.
std::wstring decodeCp932(const char* bytes, std::size_t size);

}  // namespace Platform::Os
