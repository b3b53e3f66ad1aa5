#pragma once

namespace Effect {

// Least form of the palettes and preset colours: none are loaded yet.
class PaletteManager {
public:
    void loadPalettes();
};

}  // namespace Effect
