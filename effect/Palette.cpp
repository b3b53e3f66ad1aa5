/*
 * Builds palettes from a name and colours, and fills the default set row by row from the base
 * colours.
 */
#include "effect/Palette.h"

#include <utility>

#include "core/StartupTables.h"

namespace Effect {

Palette::Palette(std::wstring name, const Colors& colors) : name(std::move(name)), colors(colors) {}

void Palette::setDefaultColors()
{
    const auto& bases = System::namedColors();
    for (std::size_t row = 0; row < bases.size(); ++row) {
        const System::NamedColor& base = bases[row];
        for (std::size_t column = 0; column < 8; ++column) {
            const float scale = static_cast<float>(8 - column) / 8.0f;
            // Column 4 has scale 0.5, so a red of 1.0 becomes 0.5; more than eight base colours
            // would run past the array.
            colors[row * 8 + column].color = {base.red * scale, base.green * scale, base.blue * scale, 1.0f};
        }
        colors[row * 8].name = base.name;
    }
}

}  // namespace Effect
