#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "render/RenderAudioWorker.h"

namespace Edit {
class Scene;
}

namespace Script {

// What scripts reach of the program around them: whether a file output runs
// and the audio worker's mix. The program fills every entry once (app/); tests
// put recorders in.
struct ScriptHooks {
    // Whether a file output is being written.
    std::function<bool()> isOutputRunning;
    // The scene's mixed audio of a frame, from the audio render worker: returns
    // at once; none when no worker runs.
    std::function<std::shared_ptr<Render::RenderAudioWorker::RenderingBuffer>(Edit::Scene& scene, std::int32_t frame)>
        requestSceneAudio;
};

ScriptHooks& scriptHooks();

}  // namespace Script
