/*
 * Builds a timeline from the current new-scene settings, copies one timeline into another, and
 * writes and reads its settings as keyed text. The constructor and loadSettings draw on the same
 * settings object, so grid and tempo keys missing from a section get the values a new scene would
 * have. saveSettings leaves out several keys that hold nothing to record, and loadSettings
 * supplies the matching defaults. Neither of the two opens a section or handles objects; the
 * caller chooses the section, and copyFrom alone walks the layers.
 */
#include "project/Scene.h"

#include <cstdio>
#include <map>

#include "core/ColorF.h"
#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "project/Group.h"
#include "project/NameValue.h"
#include "project/NewSceneSettings.h"
#include "project/Object.h"
#include "project/PathValue.h"
#include "project/SceneText.h"

namespace Edit {

// In the initialiser list id means the parameter. That matters for name, which is declared before
// the member id and so is initialised first.
Scene::Scene(std::int32_t id, std::int32_t displayOrder)
    : name(makeDefaultName(id)), id(id), displayOrder(displayOrder)
{
    view.zoom.setUpdateFunction(&FrameZoom::clampValue);
    const auto& settings = NewSceneSettings::current();
    width = settings.projectWidth;
    height = settings.projectHeight;
    videoRate = settings.projectVideoRate;
    videoScale = settings.projectVideoScale;
    audioRate = settings.projectAudioRate;
    view.tempoBpm = settings.tempoBeatPerMinute;
    view.tempoBeat = settings.tempoBeatTime;
    view.tempoOffset = settings.tempoOffsetTime;
    view.gridWidth = settings.gridWidth;
    view.gridHeight = settings.gridHeight;
    // Read as a loaded scene reads its own grid text.
    parseIntList(view.gridX, settings.gridX);
    parseIntList(view.gridY, settings.gridY);
    view.gridStep = settings.gridStep;
    view.gridRange = settings.gridRange;
}

// Only the word is translated; the number follows it without a space, so id 3 gives the translated
// "Scene" directly followed by 3.
std::wstring Scene::makeDefaultName(std::int32_t id)
{
    if (id == 0) {
        return Translate::TranslateService::translateName(L"Root");
    }
    return Translate::TranslateService::translateName(L"Scene") + std::to_wstring(id);
}

// Name, id, displayOrder and the undo history keep this scene's own values, as do previewFrame,
// displayLayerHeight and focusObject in the view. Layers are not cleared first: objects are added
// to whatever is already there, so the target should be a new scene.
void Scene::copyFrom(const Scene& other)
{
    videoRate = other.videoRate;
    videoScale = other.videoScale;
    width = other.width;
    height = other.height;
    background = other.background;
    audioRate = other.audioRate;
    outputFile = other.outputFile;
    outputWidth = other.outputWidth;
    outputHeight = other.outputHeight;
    outputAudio = other.outputAudio;

    const SceneView& source = other.view;
    view.cursorFrame = source.cursorFrame;
    view.cursorLayer = source.cursorLayer;
    view.tempoBpm = source.tempoBpm;
    view.tempoBeat = source.tempoBeat;
    view.tempoOffset = source.tempoOffset;
    view.gridX = source.gridX;
    view.gridY = source.gridY;
    view.gridWidth = source.gridWidth;
    view.gridHeight = source.gridHeight;
    view.gridStep = source.gridStep;
    view.gridRange = source.gridRange;
    view.cameraPosition = source.cameraPosition;
    view.cameraTarget = source.cameraTarget;
    view.cameraUp = source.cameraUp;
    view.cameraExtra = source.cameraExtra;
    view.displayFrame = source.displayFrame;
    view.displayFrameCount = source.displayFrameCount;
    view.displayLayer = source.displayLayer;
    view.displayLayerCount = source.displayLayerCount;
    view.zoom = source.zoom;

    // Each source group gets one new group, in the order the groups are first met.
    std::map<const Group*, std::shared_ptr<Group>> newGroups;
    // lastLayer is the index of the last layer, not a count, hence the inclusive bound.
    for (std::int32_t i = 0; i <= other.layers.lastLayer; ++i) {
        const auto& entry = other.layers.getEntry(i);
        for (const auto& object : entry.objects) {
            // Objects waiting to leave this layer are not part of it.
            if (object->layer != i) {
                continue;
            }
            auto& target = layers.ensureLayer(i);
            // addObject returns the index of the new object in the layer's list, which is used at
            // once to fetch it; a later insertion could shift that index. The remaining fields and
            // the effects are then filled in on the filed object.
            const std::size_t position = layers.addObject(i, object->frame.start, object->frame.end);
            const auto& copy = target.objects[position];
            copy->clipping = object->clipping;
            copy->camera = object->camera;
            copy->groupControl = object->groupControl;
            copy->name = object->name;
            copy->frame = object->frame;
            object->effects.copyTo(copy->effects);
            if (object->group) {
                // Looking up an unknown group inserts an empty pointer, which is filled on the
                // spot; later members find the same new group. With A and B in one group, C in
                // another and D in none, the copy gets two groups and D stays ungrouped.
                auto& group = newGroups[object->group.get()];
                if (!group) {
                    group = std::make_shared<Group>();
                }
                copy->setGroup(group);
            }
        }
        // Done for layers without objects too, so the name, lock, volume and other settings of an
        // empty layer are also copied.
        const Layer& sourceLayer = *entry.layer;
        Layer& layer = *layers.ensureLayer(i).layer;
        layer.x = sourceLayer.x;
        layer.y = sourceLayer.y;
        layer.volume = sourceLayer.volume;
        layer.balance = sourceLayer.balance;
        layer.hide = sourceLayer.hide;
        layer.name = sourceLayer.name;
        layer.lock = sourceLayer.lock;
    }
    // Runs once, after all objects and layer settings are in place.
    layers.updateLayerObjectList();
}

namespace {

void writeInt(System::IniFile::Save& writer, const char* key, std::int32_t value)
{
    writer.writeValue(key, std::to_string(value));
}

// Picture size, rates and the audio rate divide or allocate by these values.
std::int32_t readPositive(const System::IniFile::SectionRef& section, const char* key, const std::int32_t* fallback)
{
    const auto& value = section.findValue(key);
    // A null fallback marks a required key, read through getValue without a default. With a
    // fallback the result still has to pass the test below: a missing audio.rate gives 48000, but
    // a written 0 raises an error that names the key.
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
    // The map is searched directly because a default alone could not tell the two cases apart: a
    // key with an empty value gives an empty list, while an absent key gives the setting's grid
    // text.
    const auto found = section.map().find(key);
    return found == section.map().end() ? fallback : found->second.toString(std::wstring());
}

}  // namespace

// The caller must have opened a section, since values are written straight into the current one.
// sceneNumber need not equal id, and loadSettings does not read it back.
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
    // Alpha only decides whether a background is written; its amount is not stored. {1, 0, 0, 0.5}
    // becomes "ff0000", and alpha 0 writes no key, so reading falls back to the default colour.
    // Six digits and the terminator fit the buffer.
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
    // Written only when off, because a missing key reads as on.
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

// Values are assigned as they are read. If a required size or rate is missing or below 1, the
// error leaves name already replaced and the later fields unchanged, so a caller that catches it
// holds a partly loaded scene.
void Scene::loadSettings(const System::IniFile::SectionRef& section)
{
    const auto& settings = NewSceneSettings::current();
    name = readNameValue(section.findValue("name"), "Edit::Scene::loadSettings");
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
    // The defaults from here on mirror the keys that saveSettings omits: 0 for the output size and
    // layer height, 1 for output audio.
    outputWidth = section.findValue("output.width").toInt(0);
    outputHeight = section.findValue("output.height").toInt(0);
    outputAudio = section.findValue("output.audio").toInt(1) != 0;
    outputFile = readPathValue(section.findValue("output.file"), "Edit::Scene::loadSettings");
    view.cursorFrame = section.findValue("cursor.frame").toInt(0);
    view.cursorLayer = section.findValue("cursor.layer").toInt(0);
    view.previewFrame = section.findValue("preview.frame").toInt(0);
    view.displayFrame = section.findValue("display.frame").toInt(0);
    view.displayLayer = section.findValue("display.layer").toInt(0);
    view.displayLayerHeight = section.findValue("display.layer.height").toInt(0);
    // Without the key the present zoom is kept. The clamp is installed before the value is set, so
    // that a number from the file passes through it.
    const std::int32_t zoom = section.findValue("display.zoom").toInt(view.zoom.getValue());
    view.zoom.setUpdateFunction(&FrameZoom::clampValue);
    view.zoom.setValue(zoom);
    // A section without an order places the scene by its id, which loading does not change.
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

}  // namespace Edit
