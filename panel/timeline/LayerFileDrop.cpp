/*
 * Turns dropped files into timeline objects. Each path is tried as an object alias, then as a
 * media file, then through a plug-in's drop handler; caption follows the same order, so the
 * tooltip and the drop agree on what is accepted. The effect service decides what counts as media,
 * the input service maps extensions to handlers, and EditCommand creates the objects. The layer
 * search is independent of this and only reads the scene.
 */
#include "panel/timeline/LayerFileDrop.h"

#include <algorithm>
#include <memory>

#include "command/EditCommand.h"
#include "core/FileName.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "window/BaseMenu.h"

namespace Component {

namespace {

constexpr std::int32_t kLastLayer = Edit::LayerObjectManager::MaxLayerIndex;

// The input service's file-drop handle for the file's extension, or none.
std::shared_ptr<Plugin::InputPlugin> layerDropHandle(const std::wstring& path)
{
    auto* input = System::Singleton<Plugin::InputService>::getInstance();
    if (input == nullptr) {
        return nullptr;
    }
    const auto& map = input->getFileDropMap();
    const auto found = map.find(System::FileName::getExtension(path));
    if (found == map.end() || found->second.empty()) {
        return nullptr;
    }
    // When several handlers share an extension, the first in the list takes the file.
    return found->second.front();
}

bool layerDropIsMedia(const std::wstring& path)
{
    auto* effects = System::Singleton<Effect::EffectService>::getInstance();
    return effects != nullptr && effects->isInputFile(path);
}

// Layer 0 is a valid index, so lastLayer below 1 does not prove that it is unused; its object list
// has to be checked as well.
bool layerDropSceneIsEmpty(const Edit::Scene& scene)
{
    return scene.layers.lastFrame < 1 && scene.layers.lastLayer < 1 && scene.layers.getEntry(0).objects.empty();
}

}  // namespace

std::wstring LayerFileDrop::caption(const std::wstring& path)
{
    if (System::FileName::getExtension(path) == L"object" || layerDropIsMedia(path)) {
        return L"レイヤーに追加";
    }
    if (const auto handle = layerDropHandle(path)) {
        return Window::translateMenuCaption(handle->name);
    }
    return {};
}

bool LayerFileDrop::dropFiles(const std::vector<std::wstring>& files, std::int32_t layer, std::int32_t frame,
                              bool separateVideoAudio)
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (files.empty() || edit == nullptr || !edit->getCurrentScene()) {
        return false;
    }
    // This runs before the loop because the scene no longer counts as empty once an object is on
    // it.
    if (edit->settings.adjustSceneByDropFile != 0 && files.size() == 1 &&
        layerDropSceneIsEmpty(*edit->getCurrentScene())) {
        edit->updateSceneSetting(files.front());
    }
    auto* effects = System::Singleton<Effect::EffectService>::getInstance();
    const std::int32_t first = std::clamp(layer, 0, kLastLayer);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::wstring& path = files[i];
        // Starting one layer above the last, three files go to kLastLayer - 1, kLastLayer and
        // kLastLayer.
        const auto target = std::int32_t(std::min<std::size_t>(std::size_t(first) + i, std::size_t(kLastLayer)));
        if (System::FileName::getExtension(path) == L"object") {
            Edit::EditCommand::loadObjectAlias(path, target, frame);
            continue;
        }
        // A media file without an input effect name gives null and still gets its chance with a
        // plug-in handler below.
        const wchar_t* input = effects != nullptr && layerDropIsMedia(path) ? effects->getInputEffectName(path) : nullptr;
        if (input != nullptr) {
            Edit::EditCommand::createObject(input, target, frame, [path](Edit::Object& object) {
                Edit::EditCommand::loadDroppedFile(object, path);
            });
            // The check comes after createObject, since it is the new object whose audio is to be
            // split off.
            if (separateVideoAudio && Edit::EditCommand::canSeparateAudioObject()) {
                Edit::EditCommand::separateAudioObject();
            }
            continue;
        }
        if (const auto handle = layerDropHandle(path)) {
            handle->fileDrop(path, target, frame);
            continue;
        }
        // Files handled before this one keep their objects; a false result does not mean that
        // nothing was added.
        Edit::postStatusMessage(L"このファイルには対応していません");
        return false;
    }
    return true;
}

std::int32_t LayerFileDrop::findFreeLayer(const Edit::Scene& scene, std::int32_t first, std::int32_t frame)
{
    const std::int32_t start = std::clamp(first, 0, kLastLayer);
    // The end itself is returned without a test. With lastLayer 3, first 1 and layers 1 to 3
    // occupied at the frame, the answer is 4; a first beyond the used layers is returned as it is.
    const std::int32_t end = std::min(std::max(scene.layers.lastLayer + 1, start), kLastLayer);
    for (std::int32_t layer = start; layer < end; ++layer) {
        if (!scene.layers.getEntry(layer).getObjectAt(frame)) {
            return layer;
        }
    }
    return end;
}

}  // namespace Component
