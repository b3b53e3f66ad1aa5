#include "render/MediaCacheHooks.h"

#include "project/Project.h"
#include "project/Scene.h"
#include "render/MediaCacheKey.h"

namespace Cache {

MediaCacheHooks& mediaCacheHooks()
{
    static MediaCacheHooks hooks;
    return hooks;
}

bool findSceneMediaInfo(const Edit::Project& project, const std::wstring& name, SceneMediaInfo& info)
{
    const auto id = sceneIdOfName(name);
    if (!id) {
        return false;
    }
    const auto scene = project.findScene(*id);
    if (!scene) {
        return false;
    }
    info.rate = scene->videoRate;
    info.scale = scene->videoScale;
    info.lastFrame = scene->layers.lastFrame;
    info.audioRate = scene->audioRate;
    return true;
}

std::wstring MakeSceneFileName(std::int32_t sceneId)
{
    const auto& running = mediaCacheHooks().isOutputRunning;
    std::wstring name = L"*" + std::to_wstring(sceneId);
    if (running && running()) {
        name += L'*';
    }
    return name;
}

}  // namespace Cache
