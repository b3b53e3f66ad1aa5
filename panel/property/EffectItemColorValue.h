#pragma once

#include <optional>
#include <string>

#include "core/ColorF.h"

namespace Effect {
class EffectItemColor;
}

namespace Component {

// Whole text and typed character accepted by the colour row's hexadecimal field.
inline constexpr const wchar_t* kHexColorPattern = L"^([0-9a-zA-Z]{6}|)$";
inline constexpr const wchar_t* kHexColorCharPattern = L"[0-9a-zA-Z]";

// Six hexadecimal digits (spaces around them ignored); none for anything else.
std::optional<Media::RGB8> parseHexColor(const std::wstring& text);
// "%02x%02x%02x" of the colour; empty while it is unspecified.
std::wstring hexColorText(const Effect::EffectItemColor& item);
// "%d,%d,%d" of the colour; empty while it is unspecified.
std::wstring colorValuesText(const Effect::EffectItemColor& item);
// Grey of the swatch outline: far from the colour's luminance, kept within 0.2..0.8.
float swatchOutlineGrey(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
float contrastGrey(const Media::ColorF& color);
// Outline grey of an unspecified colour's swatch.
inline constexpr float kUnspecifiedSwatchGrey = 0.66f;

}  // namespace Component
