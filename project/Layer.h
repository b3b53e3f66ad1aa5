#pragma once

#include <cstdint>
#include <string>

#include "core/IniFile.h"

namespace Edit {

// The settings of one layer; shared, one per layer entry.
struct Layer {
    explicit Layer(std::int32_t index = 0);

    // Only changed layers get a layer section in project files.
    bool isChanged() const;
    // Writes the layer's keys into the writer's current section.
    void save(System::IniFile::Save& writer, std::int32_t sceneId, std::int32_t layerIndex) const;
    // Reads the values of a layer section; missing keys take the defaults.
    void load(const System::IniFile::SectionRef& section);

    std::int32_t x = 0;
    std::int32_t y = 0;
    float volume = 100.0f;
    float balance = 0.0f;
    bool hide = false;
    // Empty means the default name.
    std::wstring name;
    bool lock = false;
    // Kept equal to the position of the layer's entry.
    std::int32_t index = 0;
};

}  // namespace Edit
