#pragma once

#include <string>
#include <string_view>

namespace Platform::Os {

// The one UTF-8 decoder of the program. Decodes the character at p and moves p
// past it; false for an ill-formed sequence, which gives one U+FFFD for its
// longest well-formed beginning (at least one byte), as Unicode recommends.
// Overlong forms, surrogates and values above U+10FFFF are ill-formed.
bool decodeUtf8(const unsigned char*& p, const unsigned char* end, char32_t& c);
std::wstring decodeUtf8(std::string_view text);
bool isValidUtf8(std::string_view text);

// A surrogate or a value above U+10FFFF is written as U+FFFD.
void appendUtf8(std::string& out, char32_t c);
std::string encodeUtf8(std::wstring_view text);

}  // namespace Platform::Os
