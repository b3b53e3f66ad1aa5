/*
 * Holds the process-wide table of hooks, resolves scene names against a project, and keeps a
 * per-thread mark that decides whether a scene name gets its second asterisk. Marks nest: a
 * SceneNameMark saves the one it finds and restores it on destruction, so scopes on a thread must
 * end in reverse order.
 */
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

namespace {

thread_local std::optional<bool> threadMark;

}  // namespace

SceneNameMark::SceneNameMark(std::optional<bool> marked) : saved_(threadMark)
{
    if (marked) {
        threadMark = marked;
    }
}

SceneNameMark::~SceneNameMark()
{
    threadMark = saved_;
}

std::optional<bool> SceneNameMark::current()
{
    return threadMark;
}

bool SceneNameMark::now()
{
    const auto& running = mediaCacheHooks().isOutputRunning;
    return running && running();
}

std::wstring MakeSceneFileName(std::int32_t sceneId)
{
    std::wstring name = L"*" + std::to_wstring(sceneId);
    // A fixed mark wins even when it is false; only an unmarked thread follows the running output.
    // Scene 7 becomes "*7" or "*7*".
    if (threadMark.value_or(SceneNameMark::now())) {
        name += L'*';
    }
    return name;
}

}  // namespace Cache
