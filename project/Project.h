#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Edit {

class Scene;

// The open project: its scenes, their display order and the navigation history.
class Project {
public:
    static constexpr std::size_t SceneHistoryLimit = 100;

    std::shared_ptr<Scene> findScene(std::int32_t id) const;
    std::shared_ptr<Scene> getOrCreateScene(std::int32_t id);
    // The scene that now has the copied scene's id, or empty.
    std::shared_ptr<Scene> getCopiedScene() const;
    // Never deletes the root or the displayed scene.
    void deleteScene(std::int32_t id);
    std::int32_t getNewSceneId() const;
    std::vector<std::shared_ptr<Scene>> getSceneList() const;
    void insertSceneOrderBefore(Scene& scene, const Scene* reference);
    void insertSceneOrderAfter(Scene& scene, const Scene* reference);
    void pushSceneHistory(std::int32_t id);
    // Empty when no scene has that id; valid while the scene stays in the project.
    const std::wstring& getSceneName(std::int32_t id) const;

    // The project file. Saving replaces the file only once it is completely
    // written; a failed read leaves `path` empty.
    void saveProjectFile(const std::wstring& path) const;
    void loadProjectFile(const std::wstring& path);
    void clear();
    // A project opened from another folder: file paths of effect items under
    // the old folder that no longer exist move under the new one, after asking once.
    void updateEffectItemFilePath(const std::wstring& newPath, const std::wstring& oldPath);
    // A scene file; loading reads into a scene the caller has just created.
    void saveSceneFile(const std::wstring& path, const Scene& scene) const;
    void loadSceneFile(const std::wstring& path, Scene& scene);

    std::wstring path;
    std::int32_t displaySceneId = 0;
    std::int32_t previewSceneId = 0;
    std::deque<std::int32_t> sceneHistory;
    std::int32_t sceneHistoryPosition = 0;
    std::unordered_map<std::int32_t, std::shared_ptr<Scene>> scenes;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> pluginData;
    std::shared_ptr<Scene> copiedScene;

private:
    std::int32_t getNextDisplayOrder() const;
    void insertSceneOrder(Scene& scene, const Scene* reference, bool after);
};

}  // namespace Edit
