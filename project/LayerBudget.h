#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/IniFile.h"

namespace Edit {

class Scene;

// Counts the layer entries one file read creates over all scenes, so that no
// small crafted file can make the tables huge; past the limit the whole read
// fails with "too many layers.".
class LayerBudget {
public:
    static constexpr std::int64_t MaxLayerEntries = 1000000;

    // Raised past the limit; object readers let it through instead of dropping the object.
    class Exhausted : public std::runtime_error {
    public:
        explicit Exhausted(const std::runtime_error& error) : std::runtime_error(error) {}
    };

    // A scene about to be created takes its one entry.
    void takeScene();
    // Entries up to the index; indexes outside the model's bound cost nothing
    // here, since creating them fails anyway.
    void takeLayers(const Scene& scene, std::int32_t index);
    // The same for the `layer` key of an object section, when it reads as a number.
    void takeObjectLayer(const Scene& scene, const System::IniFile::SectionRef& section);

private:
    void take(std::int64_t count);

    std::int64_t used = 0;
};

// The scene number of a scene, layer or object section: not below 0.
void checkSceneNumber(std::int32_t number, const System::IniFile::SectionRef& section, const char* place);

}  // namespace Edit
