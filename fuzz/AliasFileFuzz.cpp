// The alias readers (one object, one effect, a list of objects), with the
// effects of the project file tests registered, each run against the same
// small scene. Properties: a reader that fails leaves the scene's layout as it
// was; whatever one places leaves every layer without shared frames and every
// object with section points inside its range; a pasted list lands whole.

#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include "FileFixture.h"
#include "FuzzSupport.h"
#include "core/IniFile.h"
#include "project/EditLock.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ObjectAliasData.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace {

using Edit::LayerObjectManager;

std::string layout(const LayerObjectManager& layers)
{
    std::ostringstream out;
    for (const auto& entry : layers.entries) {
        for (const auto& object : entry->objects) {
            out << object->layer << ":" << object->frame.start << "-" << object->frame.end << " ";
        }
    }
    return out.str();
}

std::size_t objectCount(const LayerObjectManager& layers)
{
    std::size_t count = 0;
    for (const auto& entry : layers.entries) {
        count += entry->objects.size();
    }
    return count;
}

// Files the lists, then checks what the layer searches rely on.
void checkLayers(LayerObjectManager& layers)
{
    layers.updateLayerObjectList();
    for (std::size_t i = 0; i < layers.entries.size(); ++i) {
        const Edit::Object* previous = nullptr;
        for (const auto& object : layers.entries[i]->objects) {
            const auto& frame = object->frame;
            if (object->layer != std::int32_t(i) || frame.start < 0 || frame.end < frame.start ||
                frame.end > LayerObjectManager::MaxFrame) {
                Fuzz::fail("an object lies inside the model's layers and frames", layout(layers));
            }
            if (previous != nullptr && previous->frame.end >= frame.start) {
                Fuzz::fail("objects of one layer share no frame", layout(layers));
            }
            std::int64_t last = 0;
            for (std::int32_t offset : frame.sectionOffsets) {
                if (offset <= last || offset > frame.end - frame.start) {
                    Fuzz::fail("section points rise inside the object", layout(layers));
                }
                last = offset;
            }
            previous = object.get();
        }
    }
}

void placeScene(LayerObjectManager& layers)
{
    layers.addObject(0, 100, 199);
    layers.addObject(0, 300, 399);
    layers.addObject(1, 0, 49);
    layers.updateLayerObjectList();
}

// Runs a reader that places one object; on success takes the object out again.
template <class Read>
void placeOne(LayerObjectManager& layers, const Read& read)
{
    const std::string before = layout(layers);
    try {
        const auto object = read();
        checkLayers(layers);
        layers.findEntry(object->layer)->removeObject(*object);
        layers.updateLayerObjectList();
    } catch (const std::exception& e) {
        Fuzz::refused(e);
        layers.updateLayerObjectList();
    }
    Fuzz::expectSame("a reader leaves the layout as it found it", before, layout(layers));
}

void pasteList(Edit::Project& project, System::IniFile& file)
{
    std::unique_ptr<Edit::ObjectAliasData> buffer;
    try {
        buffer = LayerObjectManager::loadObjectAliasFileToObjectList(file);
    } catch (const std::exception& e) {
        Fuzz::refused(e);
        return;
    }
    auto scene = project.getOrCreateScene(0);
    auto& layers = scene->layers;
    placeScene(layers);
    const std::string before = layout(layers);
    const std::size_t count = objectCount(layers);
    buffer->range.calculate(buffer->objects);
    const std::int32_t layerOffset = 1 - buffer->range.minLayer;
    std::int32_t frameOffset = 150 - buffer->range.startFrame;
    while (!buffer->canPasteAt(layers, layerOffset, frameOffset)) {
    }
    Edit::EditLock lock;
    try {
        Edit::UpdateSection section(scene, lock);
        buffer->pasteInto(section, layerOffset, frameOffset, true);
    } catch (const std::exception& e) {
        Fuzz::refused(e);
        layers.updateLayerObjectList();
        Fuzz::expectSame("a refused paste places nothing", before, layout(layers));
        return;
    }
    checkLayers(layers);
    if (objectCount(layers) != count + buffer->objects.size()) {
        Fuzz::fail("a paste places every object of the list", layout(layers));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture::FileServices* services = [] {
        Fuzz::workFolder();
        Fuzz::listenToLog();
        // Kept to the end of the process: the services are what every input loads against.
        return new Fixture::FileServices;
    }();
    (void)services;

    System::IniFile file;
    file.loadMemory(std::string(reinterpret_cast<const char*>(data), size));

    LayerObjectManager layers;
    placeScene(layers);
    for (bool fit : {true, false}) {
        placeOne(layers, [&] { return layers.loadObjectAliasFile(file, 0, 150, 230, fit); });
    }
    placeOne(layers, [&] { return layers.loadObjectAliasFileEffect(file, 0, 150, 230); });
    try {
        Edit::Object object(0, 0, 99);
        object.loadEffectAliasFile(file, nullptr);
    } catch (const std::exception& e) {
        Fuzz::refused(e);
    }

    Edit::Project project;
    pasteList(project, file);
    return 0;
}
