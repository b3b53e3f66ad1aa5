// The scene settings block and the scene file (Scene's and Project's file
// operations), kept apart from the records.
#include "project/Scene.h"

#include <cstdio>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Text.h"
#include "core/ColorF.h"
#include "project/GroupIdMap.h"
#include "project/LayerBudget.h"
#include "project/NewSceneSettings.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/ProjectFileHooks.h"
#include "project/SceneText.h"

namespace Edit {

namespace {

// Stored with each scene file; loadSceneFile does not look at it.
constexpr const char* kVersion = "2001000";

void writeInt(System::IniFile::Save& writer, const char* key, std::int32_t value)
{
    writer.writeValue(key, std::to_string(value));
}

// Picture size, rates and the audio rate divide or allocate by these values.
std::int32_t readPositive(const System::IniFile::SectionRef& section, const char* key, const std::int32_t* fallback)
{
    const auto& value = section.findValue(key);
    // Required keys pass no fallback and go through getValue; optional ones carry a default. Both
    // end in the same range test, so 1 is the smallest value accepted and 0 or a negative number
    // stops the load.
    const std::int32_t number = fallback ? value.toInt(*fallback) : section.getValue(key).toInt();
    if (number < 1) {
        throw System::makeException("Edit::Scene::loadSettings", "invalid scene settings.",
                                    System::wideToUtf8(section.getKeyDescription(key)));
    }
    return number;
}

// An empty list is written as an empty value, so only a missing key takes the setting.
std::wstring readList(const System::IniFile::SectionRef& section, const char* key, const std::wstring& fallback)
{
    // Clearing the grid list in a scene must survive a save and load, so presence of the key
    // decides, not whether its text is empty.
    const auto found = section.map().find(key);
    return found == section.map().end() ? fallback : found->second.toString(std::wstring());
}

}  // namespace

// Writes into the section the caller has just opened. Keys skipped here rely on the defaults in
// loadSettings; changing a default there changes the meaning of files that lack the key.
void Scene::saveSettings(System::IniFile::Save& writer, std::int32_t sceneNumber) const
{
    writeInt(writer, "scene", sceneNumber);
    if (!name.empty()) {
        writer.writeValue("name", name);
    }
    writeInt(writer, "video.width", width);
    writeInt(writer, "video.height", height);
    writeInt(writer, "video.rate", videoRate);
    writeInt(writer, "video.scale", videoScale);
    // The alpha passed on is fixed at 1, so a half-transparent colour is stored by its red, green
    // and blue alone, for example {0, 0, 1, 0.5} as "0000ff".
    if (background[3] > 0.0f) {
        const auto rgb = Media::convertColorToRGB8(Media::ColorF{background[0], background[1], background[2], 1.0f});
        char text[16];
        std::snprintf(text, sizeof(text), "%02x%02x%02x", unsigned(rgb.r), unsigned(rgb.g), unsigned(rgb.b));
        writer.writeValue("video.background", std::string(text));
    }
    writeInt(writer, "audio.rate", audioRate);
    if (outputWidth > 0) {
        writeInt(writer, "output.width", outputWidth);
    }
    if (outputHeight > 0) {
        writeInt(writer, "output.height", outputHeight);
    }
    if (!outputAudio) {
        writer.writeValue("output.audio", std::string("0"));
    }
    if (!outputFile.empty()) {
        writer.writeValue("output.file", outputFile);
    }
    writeInt(writer, "cursor.frame", view.cursorFrame);
    writeInt(writer, "cursor.layer", view.cursorLayer);
    writeInt(writer, "preview.frame", view.previewFrame);
    writeInt(writer, "display.frame", view.displayFrame);
    writeInt(writer, "display.layer", view.displayLayer);
    if (view.displayLayerHeight > 0) {
        writeInt(writer, "display.layer.height", view.displayLayerHeight);
    }
    writeInt(writer, "display.zoom", view.zoom.getValue());
    writeInt(writer, "display.order", displayOrder);
    writer.writeValue("display.camera", formatCameraView(view));
    writer.writeValue("display.grid.x", formatIntList(view.gridX));
    writer.writeValue("display.grid.y", formatIntList(view.gridY));
    writeInt(writer, "display.grid.width", view.gridWidth);
    writeInt(writer, "display.grid.height", view.gridHeight);
    writer.writeValue("display.grid.step", formatFixed(view.gridStep));
    writer.writeValue("display.grid.range", formatFixed(view.gridRange));
    writer.writeValue("display.tempo.bpm", formatFixed(view.tempoBpm));
    writeInt(writer, "display.tempo.beat", view.tempoBeat);
    writer.writeValue("display.tempo.offset", formatFixed(view.tempoOffset));
}

// The "scene" number in the section is ignored and id stays as constructed; it also feeds the
// default name and the default order. Size and video rate are required, and an error in them
// leaves the fields below unread.
void Scene::loadSettings(const System::IniFile::SectionRef& section)
{
    const auto& settings = NewSceneSettings::current();
    name = section.findValue("name").toString(L"");
    if (name.empty()) {
        name = makeDefaultName(id);
    }
    width = readPositive(section, "video.width", nullptr);
    height = readPositive(section, "video.height", nullptr);
    videoRate = readPositive(section, "video.rate", nullptr);
    videoScale = readPositive(section, "video.scale", nullptr);
    const auto color = section.findValue("video.background").toRGBA(Media::ColorF{});
    background = {color.r, color.g, color.b, color.a};
    const std::int32_t defaultAudioRate = 48000;
    audioRate = readPositive(section, "audio.rate", &defaultAudioRate);
    outputWidth = section.findValue("output.width").toInt(0);
    outputHeight = section.findValue("output.height").toInt(0);
    outputAudio = section.findValue("output.audio").toInt(1) != 0;
    outputFile = System::FileName::expandedPath(section.findValue("output.file").toString(L""));
    view.cursorFrame = section.findValue("cursor.frame").toInt(0);
    view.cursorLayer = section.findValue("cursor.layer").toInt(0);
    view.previewFrame = section.findValue("preview.frame").toInt(0);
    view.displayFrame = section.findValue("display.frame").toInt(0);
    view.displayLayer = section.findValue("display.layer").toInt(0);
    view.displayLayerHeight = section.findValue("display.layer.height").toInt(0);
    // Read with the present zoom as default, before setValue replaces it.
    const std::int32_t zoom = section.findValue("display.zoom").toInt(view.zoom.getValue());
    view.zoom.setUpdateFunction(&FrameZoom::clampValue);
    view.zoom.setValue(zoom);
    displayOrder = section.findValue("display.order").toInt(id);
    parseCameraView(view, section.findValue("display.camera").text);
    parseIntList(view.gridX, readList(section, "display.grid.x", settings.gridX));
    parseIntList(view.gridY, readList(section, "display.grid.y", settings.gridY));
    view.gridWidth = section.findValue("display.grid.width").toInt(settings.gridWidth);
    view.gridHeight = section.findValue("display.grid.height").toInt(settings.gridHeight);
    view.gridStep = section.findValue("display.grid.step").toFloat(settings.gridStep);
    view.gridRange = section.findValue("display.grid.range").toFloat(settings.gridRange);
    view.tempoBpm = section.findValue("display.tempo.bpm").toFloat(settings.tempoBeatPerMinute);
    view.tempoBeat = section.findValue("display.tempo.beat").toInt(settings.tempoBeatTime);
    view.tempoOffset = section.findValue("display.tempo.offset").toFloat(settings.tempoOffsetTime);
}

// Writes the settings first, then for each layer its own section followed by those of its objects.
// The file is opened at the expanded path, while the "file" value keeps the path as it was given.
void Project::saveSceneFile(const std::wstring& path, const Scene& scene) const
{
    System::IniFile::Save writer(System::FileName::expandedPath(path));
    writer.writeSection("scene");
    writer.writeValue("version", std::string(kVersion));
    writer.writeValue("file", path);
    scene.saveSettings(writer, scene.id);
    // One map serves the whole file, so objects on different layers that share a group are saved
    // against the same record of groups.
    GroupIdMap groups;
    std::int32_t layerSection = 0;
    std::int32_t objectSection = 0;
    const auto& layers = scene.layers;
    for (std::int32_t i = 0; i <= layers.lastLayer; ++i) {
        const auto& entry = layers.getEntry(i);
        // Layers without changes get no section, and the section number counts only written ones.
        // If layers 0 and 4 are changed they become "layer.0" and "layer.1", with the real index
        // passed to save. The numbers must have no gaps, because loading stops at the first one
        // missing.
        if (entry.layer && entry.layer->isChanged()) {
            writer.writeSection("layer." + std::to_string(layerSection++));
            entry.layer->save(writer, scene.id, i);
        }
        for (const auto& object : entry.objects) {
            // Objects moved away wait here for the next filing.
            if (object->layer == i) {
                // Object numbers run on across layers, again without gaps.
                LayerObjectManager::saveObject(writer, scene.id, std::to_string(objectSection++), *object, groups,
                                               scene.view.focusObject.get());
            }
        }
    }
    writer.finish();
}

// Fills the given scene in place without clearing it. Trouble with the file, the settings or a
// layer ends the load with an error and leaves what was read so far; an object that fails to load
// is skipped and the rest go on.
void Project::loadSceneFile(const std::wstring& path, Scene& scene)
{
    static const char* place = "Edit::Project::loadSceneFile";
    System::IniFile file;
    if (file.loadFile(path) != System::IniFile::LoadResult::Read) {
        throw System::makeFormattedException(place, "failed to open file.", L"%s", path.c_str());
    }
    const auto* head = file.findSectionMap("scene");
    if (head == nullptr || head->empty()) {
        throw System::makeException(place, "scene section not found.");
    }
    scene.loadSettings(file.getSection("scene"));
    LayerBudget budget;
    // Ends at the first absent or empty section: with layer.0, layer.1 and layer.3 present,
    // layer.3 is not read.
    for (std::int32_t c = 0;; ++c) {
        const std::string sectionName = "layer." + std::to_string(c);
        const auto section = file.getSection(sectionName);
        if (section.map().empty()) {
            break;
        }
        const std::int32_t index = section.getValue("layer").toInt();
        // The budget sees the index from the file before ensureLayer creates layers up to it. The
        // same budget then counts on through the objects.
        budget.takeLayers(scene, index);
        scene.layers.ensureLayer(index).layer->load(section);
    }
    GroupIdMap groups;
    bool failed = false;
    for (std::int32_t n = 0;; ++n) {
        const std::string sectionName = std::to_string(n);
        const auto section = file.getSection(sectionName);
        if (section.map().empty()) {
            break;
        }
        // Kept outside the try block, so an error raised by the budget ends the whole load instead
        // of counting as one failed object.
        budget.takeObjectLayer(scene, section);
        try {
            const bool focus = section.findValue("focus").toInt(0) != 0;
            auto object = scene.layers.loadObjectIniFile(file, sectionName, groups);
            // Focus is set only once the object has loaded. If several sections carry the flag,
            // the last one that loads wins.
            if (focus) {
                scene.view.focusObject = object;
            }
        } catch (const std::exception&) {
            // Only remembered here, so that many failures give a single message after the loop.
            failed = true;
        }
    }
    // Needed after the loop, when all objects that could be read are in their layers.
    scene.layers.updateLayerObjectList();
    if (failed) {
        postStatusMessage(L"一部のオブジェクトの読み込みに失敗しました");
    }
}

}  // namespace Edit
