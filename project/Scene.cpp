#include "project/Scene.h"

#include <map>

#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "project/Group.h"
#include "project/NewSceneSettings.h"
#include "project/Object.h"
#include "project/SceneText.h"

namespace Edit {

namespace {

// Default scene names are short names of the interface.
std::wstring translateWord(const wchar_t* word)
{
    const auto* service = System::Singleton<Translate::TranslateService>::getInstance();
    if (service == nullptr || !Translate::TranslateService::isActive()) {
        return word;
    }
    return service->lookup(Translate::TranslateService::Table::Name, word);
}

}  // namespace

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

std::wstring Scene::makeDefaultName(std::int32_t id)
{
    if (id == 0) {
        return translateWord(L"Root");
    }
    return translateWord(L"Scene") + std::to_wstring(id);
}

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
    for (std::int32_t i = 0; i <= other.layers.lastLayer; ++i) {
        const auto& entry = other.layers.getEntry(i);
        for (const auto& object : entry.objects) {
            // Objects waiting to leave this layer are not part of it.
            if (object->layer != i) {
                continue;
            }
            auto& target = layers.ensureLayer(i);
            const std::size_t position = layers.addObject(i, object->frame.start, object->frame.end);
            const auto& copy = target.objects[position];
            copy->clipping = object->clipping;
            copy->camera = object->camera;
            copy->groupControl = object->groupControl;
            copy->name = object->name;
            copy->frame = object->frame;
            object->effects.copyTo(copy->effects);
            if (object->group) {
                auto& group = newGroups[object->group.get()];
                if (!group) {
                    group = std::make_shared<Group>();
                }
                copy->setGroup(group);
            }
        }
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
    layers.updateLayerObjectList();
}

}  // namespace Edit
