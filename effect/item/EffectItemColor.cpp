/*
 * Holds an RGB colour with an unset flag and converts it between text, bytes and render floats.
 * Text comes in through fromString, fromStringAlt and loadVnjValue, which differ in the forms they
 * accept, share readHexColor for the six-digit form and write the same four fields. toString
 * writes what fromString reads back, with empty text standing for unset. getColor serves rendering
 * and may take the colour from the object's extended-colour effect.
 */
#include "effect/item/EffectItemColor.h"

#include "core/StandardConversion.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemControlHook.h"
#include "effect/item/HexText.h"
#include "effect/filter/ExpandedColorFilter.h"
#include "render/RenderVideoTargetObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Effect {

namespace {

// Clamping comes before the narrowing cast, which would otherwise wrap: 300 gives 255, not 44, and
// -3.2 gives 0.
std::uint8_t clampByte(float value)
{
    // Halves away from zero, as lround rounds.
    const long rounded = std::lround(value);
    return static_cast<std::uint8_t>(std::clamp(rounded, 0L, 255L));
}

}  // namespace

EffectItemColor::EffectItemColor(std::vector<EffectItem*>& owner, const std::wstring& name, std::uint8_t red,
                                 std::uint8_t green, std::uint8_t blue, bool unset, std::uint8_t typeCode)
    : EffectItem(owner, typeCode, name), red(red), green(green), blue(blue), unset(unset)
{
}

// Used by clone; it is given no owner list, unlike the public constructor.
EffectItemColor::EffectItemColor(const EffectItemColor& source)
    : EffectItem(source, source.typeCode), red(source.red), green(source.green), blue(source.blue),
      unset(source.unset)
{
}

void EffectItemColor::assign(const EffectItem& other)
{
    // Copies the value only; this item keeps its own name and type code.
    const auto& source = to<EffectItemColor>(other);
    red = source.red;
    green = source.green;
    blue = source.blue;
    unset = source.unset;
}

bool EffectItemColor::equals(const EffectItem& other) const
{
    const auto& source = to<EffectItemColor>(other);
    // The components count even when both items are unset, so two unset items with different bytes
    // are not equal.
    return red == source.red && green == source.green && blue == source.blue && unset == source.unset;
}

std::unique_ptr<EffectItem> EffectItemColor::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemColor(*this));
}

std::string EffectItemColor::toString() const
{
    // The components of an unset colour are not written; reading the empty text back makes them 0.
    if (unset) {
        return std::string();
    }
    // Six digits and the terminator take 7 bytes; 255, 128, 0 gives "ff8000".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", red, green, blue);
    return buffer;
}

void EffectItemColor::readHexColor(const std::string& text)
{
    // Only spaces are trimmed. Text made of nothing else raises before a field changes; " ff8000 "
    // has first 1 and last 6, which leaves six digits.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        throw std::runtime_error("RGB argument is invalid.");
    }
    const std::string digits = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (digits.size() == 6) {
        const std::int32_t r = readHexPair(digits, 0);
        const std::int32_t g = readHexPair(digits, 2);
        const std::int32_t b = readHexPair(digits, 4);
        red = static_cast<std::uint8_t>(r & 0xff);
        green = static_cast<std::uint8_t>(g & 0xff);
        blue = static_cast<std::uint8_t>(b & 0xff);
    }
    // Another length is not rejected: the previous colour stays.
    unset = false;
}

void EffectItemColor::fromString(const std::string& text)
{
    // Empty text has to be caught here, because readHexColor raises on it.
    if (text.empty()) {
        red = green = blue = 0;
        unset = true;
        return;
    }
    readHexColor(text);
}

void EffectItemColor::fromStringAlt(const std::string& text)
{
    std::int32_t value = 0;
    // Only the parse is inside the try, and a failure there goes on to the hexadecimal form. A
    // text of decimal digits is taken as a number, so "102030" gives 1, 142, 142 and not 10, 20,
    // 30 in hexadecimal.
    try {
        value = System::stoi(text);
    } catch (const std::logic_error&) {
        fromString(text);
        return;
    }
    // 16744448 is 0xff8000 and splits into 255, 128 and 0; bits above the lowest 24 are dropped.
    red = static_cast<std::uint8_t>((value >> 16) & 0xff);
    green = static_cast<std::uint8_t>((value >> 8) & 0xff);
    blue = static_cast<std::uint8_t>(value & 0xff);
    unset = false;
}

void EffectItemColor::loadVnjValue(const std::string& text, const std::wstring& key, const wchar_t*, bool isNumber)
{
    // Searching backwards from position 0 tests for a prefix only. A value of 0 or less leaves the
    // item as it is, since the colour itself comes under another key.
    if (key.rfind(L"no_", 0) == 0) {
        if (System::stoi(text) > 0) {
            red = green = blue = 0;
            unset = true;
        }
        return;
    }
    if (key.rfind(L"color_yc", 0) == 0) {
        // Three components of four digits each; text of another length leaves the colour
        // unchanged.
        if (text.size() != 12) {
            return;
        }
        // The cast gives each unit its sign, so 61440 becomes -4096; cb and cr need this to pull a
        // channel down.
        const float y = static_cast<std::int16_t>(readHexUnit(text, 0));
        const float cb = static_cast<std::int16_t>(readHexUnit(text, 4));
        const float cr = static_cast<std::int16_t>(readHexUnit(text, 8));
        // Scales 4096 to 255: with cb and cr 0, a y of 2048 gives 127.5 and rounds to 128 in all
        // three channels.
        const float f = 255.0f / 4096.0f;
        red = clampByte((y + 1.402f * cr) * f);
        green = clampByte((y - 0.344f * cb - 0.714f * cr) * f);
        blue = clampByte((y + 1.772f * cb) * f);
        unset = false;
        return;
    }
    if (isNumber) {
        // The trial parse keeps failed numbers away from fromStringAlt, whose fallback would turn
        // empty text into an unset colour; here such text reaches readHexColor and raises.
        bool number = true;
        try {
            System::stoi(text);
        } catch (const std::logic_error&) {
            number = false;
        }
        if (number) {
            fromStringAlt(text);
            return;
        }
    }
    readHexColor(text);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemColor::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::Color, block, rows, effect, *this);
}

Media::ColorF EffectItemColor::getColor(const Render::RenderVideoTargetObject* context) const
{
    if (context == nullptr || !context->extendedColor) {
        return {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
    }
    const Media::RGB8 color = ExpandedColorFilter::resolveColor(*context, *this);
    return {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f};
}

}  // namespace Effect
