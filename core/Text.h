#pragma once

#include <string>

namespace System {

// Conversions never fail: ill-formed input becomes U+FFFD, characters the
// target cannot hold its default character; refused or empty input gives "".
void utf8ToWide(std::wstring& out, const char* text);
void utf8StringToWide(std::wstring& out, const std::string& text);
void wideToUtf8(std::string& out, const wchar_t* text);
// "ANSI" is the C locale's multibyte encoding (UTF-8 on our machines).
void toWideAnsi(std::wstring& out, const char* text);
void toNarrowAnsi(std::string& out, const wchar_t* text);

// Value-returning forms of the same conversions.
std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);
std::wstring toWideAnsi(const std::string& text);
std::string toNarrowAnsi(const std::wstring& text);

}  // namespace System

#include <cstdarg>

namespace System {

// Bounded formatting into at most 1023 characters. Wide formats take "%s" and
// "%c" for wide arguments, as the program's format strings are written.
std::string vformatNarrow(const char* format, va_list args);
std::wstring vformatWide(const wchar_t* format, va_list args);

}  // namespace System
