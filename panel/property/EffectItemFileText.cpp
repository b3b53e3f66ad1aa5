/*
 * Works out what file, folder, media, scene and mask rows display and which kind of source an item
 * holds. Display functions choose between path, scene and built-in figure, then shorten a path to
 * its last part or translate a fixed text. The order of those tests matters: media items let a
 * path win over a scene, while mask items let a scene win over a figure and a figure over a path.
 */
#include "panel/property/EffectItemFileText.h"

#include <algorithm>

#include "core/FileName.h"
#include "core/SelectList.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/item/EffectItemMaskSelect.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/Project.h"
#include "project/Scene.h"

namespace Component {

namespace {

// A leading asterisk marks a buffer instead of a file: "*tmp" is one, "tmp" and an empty path are
// not.
bool isBufferName(const std::wstring& path)
{
    return !path.empty() && path[0] == L'*';
}

// Both slash kinds count: "C:\a/b.png" gives "b.png", and a path without a separator is returned
// whole.
std::wstring fileNamePart(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

}  // namespace

std::wstring translateRowText(const wchar_t* text, const wchar_t* effectName)
{
    const auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return text;
    }
    // A null effect name becomes an empty string here, because a std::wstring must not be built
    // from a null pointer.
    return translate->translateEffect(std::wstring(text), std::wstring(effectName != nullptr ? effectName : L""));
}

std::wstring fileDisplayText(const std::wstring& path, const std::wstring* placeholder, const wchar_t* effectName)
{
    if (!path.empty()) {
        return fileNamePart(path);
    }
    if (placeholder != nullptr) {
        return *placeholder;
    }
    return translateRowText(L"未選択", effectName);
}

std::wstring mediaDisplayText(const std::wstring& path, std::int32_t sceneId, const Edit::Project& project,
                              const wchar_t* effectName)
{
    if (!path.empty()) {
        return isBufferName(path) ? translateRowText(L"仮想バッファ", effectName) : fileNamePart(path);
    }
    if (sceneId >= 0) {
        return project.getSceneName(sceneId);
    }
    return translateRowText(L"未選択", effectName);
}

std::wstring sceneDisplayText(std::int32_t sceneId, const Edit::Project& project, const wchar_t* effectName)
{
    if (sceneId == 0) {
        return translateRowText(L"未選択", effectName);
    }
    const std::wstring& name = project.getSceneName(sceneId);
    return name.empty() ? Edit::Scene::makeDefaultName(sceneId) : name;
}

std::wstring maskSourceName(const Effect::EffectItemMaskSelect& item, const Edit::Project& project,
                            const wchar_t* effectName)
{
    if (item.figureIndex >= 0 || item.sceneId >= 0) {
        // With figure 2 and scene 3 the scene's name is shown; figure 2 counts only while the
        // scene id is negative.
        if (item.sceneId < 0) {
            return item.figures->getName(item.figureIndex);
        }
        return project.getSceneName(item.sceneId);
    }
    if (isBufferName(item.path)) {
        return translateRowText(L"仮想バッファ", effectName);
    }
    return fileNamePart(item.path);
}

std::vector<std::shared_ptr<Edit::Scene>> selectableScenes(const Edit::Project& project, std::int32_t currentSceneId)
{
    return Edit::filterSceneList(project.getSceneList(), [currentSceneId](const Edit::Scene& scene) {
        // With scenes 0, 1, 2 and 3 and current scene 2, the row offers 1 and 3, so a scene cannot
        // pick itself.
        return scene.id != 0 && scene.id != currentSceneId;
    });
}

MediaSource mediaSourceOf(const std::wstring& path, std::int32_t sceneId,
                          const std::vector<std::wstring>& imageExtensions)
{
    if (path.empty()) {
        return sceneId >= 0 ? MediaSource::Scene : MediaSource::None;
    }
    if (isBufferName(path)) {
        return MediaSource::Buffer;
    }
    const std::wstring extension = System::FileName::getExtension(path);
    // The comparison is exact, so the list must spell extensions as getExtension returns them. An
    // extension not listed counts as video.
    const bool image = std::find(imageExtensions.begin(), imageExtensions.end(), extension) != imageExtensions.end();
    return image ? MediaSource::ImageFile : MediaSource::VideoFile;
}

MediaSource maskSourceOf(const Effect::EffectItemMaskSelect& item)
{
    if (item.sceneId >= 0) {
        return MediaSource::Scene;
    }
    if (item.figureIndex >= 0) {
        // A built-in figure is no outside source, so it reports None.
        return MediaSource::None;
    }
    return isBufferName(item.path) ? MediaSource::Buffer : MediaSource::ImageFile;
}

std::vector<std::wstring> inputImageExtensions()
{
    std::vector<std::wstring> extensions;
    // Without the service the list stays empty, and mediaSourceOf then takes each plain file for a
    // video.
    if (auto* inputs = System::Singleton<Plugin::InputService>::getInstance()) {
        for (const auto& entry : inputs->getImageMap()) {
            extensions.push_back(entry.first);
        }
    }
    return extensions;
}

}  // namespace Component
