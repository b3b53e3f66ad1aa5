#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>

namespace Edit {
class Scene;
}

namespace Render {

// The key of every render request and the play mode of the player.
enum class RenderTaskType : std::int32_t {
    EditPreview = 1,
    ScenePreview = 2,
    EditPlayback = 3,
    ScenePlayback = 4,
    Single = 5,
};

// What the video and audio workers share.
class RenderWorkerBase {
public:
    RenderWorkerBase();

    // Keys of the scenes whose section is open on this worker; a section refuses
    // a key that is already here. Each frame and audio task clears it first.
    std::unordered_set<std::int32_t>& activeSceneKeys() { return activeSceneKeys_; }

    // A task for an object thread: it runs inside the frame's read section, so the
    // thread's section count is raised for its length, without a lock call (a
    // second shared acquire under a waiting writer would deadlock); it names scenes as
    // the task that posts it does.
    static std::function<void()> inFrameSection(std::function<void()> task);
    // A failing task loses only itself: its error is logged as the worker logs
    // any task's, and not raised again on the interface thread.
    static std::function<void()> loggedOnly(const char* threadName, std::function<void()> task);

    // An object showing a scene inside a render of that scene was refused: said once per scene
    // for the program's run, since every frame meets it again.
    static void warnSceneInsideItself(std::int32_t sceneId, const char* place);

    // position(f) = llround(R × f × S / V): the first sample of frame f.
    static std::int64_t samplePosition(const Edit::Scene& scene, std::int32_t frame);

private:
    std::unordered_set<std::int32_t> activeSceneKeys_;
};

}  // namespace Render
