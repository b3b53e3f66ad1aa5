/*
 * Converts an effect item's colour to and from the text of its fields and picks a grey that stands
 * out against a colour. The two text functions test the unset flag before reading the channels,
 * and a failed parse comes back as an empty optional instead of an exception.
 */
#include "panel/property/EffectItemColorValue.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <stdexcept>

#include "effect/item/EffectItemColor.h"

namespace Component {

std::optional<Media::RGB8> parseHexColor(const std::wstring& text)
{
    // The file reader takes a pair as far as its digits go ("1g" is 1); a typed
    // value must be hexadecimal throughout.
    for (const wchar_t c : text) {
        if (c != L' ' && !std::iswxdigit(c)) {
            return std::nullopt;
        }
    }
    Media::RGB8 color;
    try {
        color.fromString(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return color;
}

std::wstring hexColorText(const Effect::EffectItemColor& item)
{
    if (item.unset) {
        return std::wstring();
    }
    return Media::RGB8{item.red, item.green, item.blue}.toWideString();
}

std::wstring colorValuesText(const Effect::EffectItemColor& item)
{
    if (item.unset) {
        return std::wstring();
    }
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%d,%d,%d", item.red, item.green, item.blue);
    return buffer;
}

float swatchOutlineGrey(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return contrastGrey(Media::ColorF{red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f});
}

float contrastGrey(const Media::ColorF& color)
{
    const float luminance = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
    // Black gives 0.66, white 1 - 0.66 = 0.34 and pure blue 0.114 + 0.66 = 0.774. A luminance of
    // 0.5 gives -0.16, which the clamp raises to 0.2.
    const float grey = luminance < 0.5f ? luminance + 0.66f : luminance - 0.66f;
    return std::clamp(grey, 0.2f, 0.8f);
}

}  // namespace Component
