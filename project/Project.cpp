#include "project/Project.h"

#include <algorithm>

#include "project/Scene.h"

namespace Edit {

std::shared_ptr<Scene> Project::findScene(std::int32_t id) const
{
    auto found = scenes.find(id);
    return found == scenes.end() ? nullptr : found->second;
}

std::int32_t Project::getNextDisplayOrder() const
{
    if (scenes.empty()) {
        return 0;
    }
    std::int32_t largest = 0;
    for (const auto& [id, scene] : scenes) {
        largest = std::max(largest, scene->displayOrder);
    }
    return largest + 1;
}

std::shared_ptr<Scene> Project::getOrCreateScene(std::int32_t id)
{
    if (auto scene = findScene(id)) {
        return scene;
    }
    auto scene = std::make_shared<Scene>(id, getNextDisplayOrder());
    scenes.emplace(id, scene);
    return scene;
}

std::shared_ptr<Scene> Project::getCopiedScene() const
{
    return copiedScene ? findScene(copiedScene->id) : nullptr;
}

void Project::deleteScene(std::int32_t id)
{
    if (id == 0 || id == displaySceneId) {
        return;
    }
    auto found = scenes.find(id);
    if (found == scenes.end()) {
        return;
    }
    found->second->layers.clear();
    scenes.erase(found);
}

std::int32_t Project::getNewSceneId() const
{
    std::int32_t id = 1;
    while (scenes.count(id) != 0) {
        ++id;
    }
    return id;
}

std::vector<std::shared_ptr<Scene>> Project::getSceneList() const
{
    std::vector<std::shared_ptr<Scene>> list;
    list.reserve(scenes.size());
    for (const auto& [id, scene] : scenes) {
        list.push_back(scene);
    }
    std::sort(list.begin(), list.end(), [](const std::shared_ptr<Scene>& a, const std::shared_ptr<Scene>& b) {
        return a->displayOrder < b->displayOrder;
    });
    return list;
}

void Project::insertSceneOrder(Scene& scene, const Scene* reference, bool after)
{
    if (scene.id == 0) {
        return;
    }
    const std::int32_t n = reference ? reference->displayOrder : getNextDisplayOrder();
    for (const auto& [id, other] : scenes) {
        if (id != 0 && (after ? other->displayOrder > n : other->displayOrder >= n)) {
            ++other->displayOrder;
        }
    }
    scene.displayOrder = after ? n + 1 : n;
}

void Project::insertSceneOrderBefore(Scene& scene, const Scene* reference)
{
    // The root always stays first.
    insertSceneOrder(scene, reference, reference && reference->id == 0);
}

void Project::insertSceneOrderAfter(Scene& scene, const Scene* reference)
{
    insertSceneOrder(scene, reference, true);
}

void Project::pushSceneHistory(std::int32_t id)
{
    if (id == displaySceneId) {
        return;
    }
    for (std::int32_t i = 0; i < sceneHistoryPosition && !sceneHistory.empty(); ++i) {
        sceneHistory.pop_front();
    }
    if (sceneHistory.empty()) {
        sceneHistory.push_front(displaySceneId);
    }
    if (sceneHistory.front() != id) {
        sceneHistory.push_front(id);
    }
    while (sceneHistory.size() > SceneHistoryLimit) {
        sceneHistory.pop_back();
    }
    sceneHistoryPosition = 0;
}

const std::wstring& Project::getSceneName(std::int32_t id) const
{
    static const std::wstring none;
    auto found = scenes.find(id);
    return found == scenes.end() ? none : found->second->name;
}

}  // namespace Edit
