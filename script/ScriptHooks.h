#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "render/RenderAudioWorker.h"

namespace Effect {
class EffectBase;
}
namespace Media {
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media
namespace Edit {
class Scene;
}
namespace Render {
class RenderVideoTargetObject;
}

namespace Script {

// What scripts reach that is not built yet: the drawing part of the
// scene-change control, and the file output's job. The program fills every
// entry once (app/); tests put recorders in.
struct ScriptHooks {
    using DrawPiece = std::function<void(Effect::EffectBase& control, Render::RenderVideoTargetObject& context,
                                         Media::RenderBuffer& target, std::unique_ptr<Media::ResourceBuffer>&& image)>;
    // A piece of an object whose first effect is a scene-change script.
    DrawPiece drawSceneChange;
    // Whether a file output is being written.
    std::function<bool()> isOutputRunning;
    // The scene's mixed audio of a frame, from the audio render worker: returns
    // at once; none when no worker runs.
    std::function<std::shared_ptr<Render::RenderAudioWorker::RenderingBuffer>(Edit::Scene& scene, std::int32_t frame)>
        requestSceneAudio;
};

ScriptHooks& scriptHooks();

}  // namespace Script
