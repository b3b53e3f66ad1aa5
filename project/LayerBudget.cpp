/*
 * Adds up the layer entries a file read is about to create and throws once the sum would pass the
 * limit; each charge must come before the entries are made, as takeLayers measures against the
 * present layer count.
 */
#include "project/LayerBudget.h"

#include "core/Exception.h"
#include "core/Text.h"
#include "project/Scene.h"

namespace Edit {

void LayerBudget::take(std::int64_t count)
{
    if (count <= 0) {
        return;
    }
    if (used + count > MaxLayerEntries) {
        throw Exhausted(System::makeException("Edit::LayerBudget::take", "too many layers."));
    }
    used += count;
}

void LayerBudget::takeScene()
{
    take(1);
}

void LayerBudget::takeLayers(const Scene& scene, std::int32_t index)
{
    if (index < 0 || index > LayerObjectManager::MaxLayerIndex) {
        return;
    }
    // Index 4 in a table of 3 costs 2; an index already in the table gives zero or less and is
    // free.
    take(std::int64_t(index) + 1 - scene.layers.getLayerCount());
}

void LayerBudget::takeObjectLayer(const Scene& scene, const System::IniFile::SectionRef& section)
{
    int index = 0;
    if (System::IniFile::readInt(section.findValue("layer").text, index)) {
        takeLayers(scene, index);
    }
}

void checkSceneNumber(std::int32_t number, const System::IniFile::SectionRef& section, const char* place)
{
    if (number < 0) {
        throw System::makeException(place, "invalid scene number.", System::wideToUtf8(section.getKeyDescription("scene")));
    }
}

}  // namespace Edit
