#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace Edit {
class Scene;
}
namespace Media {
class AudioBuffer;
}

namespace Render {

class RenderAudioWorker;

// Mixes the sound of one scene for one video frame into the block: the
// constructor walks the layers on the calling thread and posts the clearing of
// the block and every object's chain to the worker's object thread. The caller
// waits for that thread before it reads the block or releases it. The keys are
// those of the sections open on the calling thread; a scene already among them
// is refused and its block stays silent. A scene whose rates are below 1
// raises "invalid scene settings." before anything is posted.
class AudioRenderSection {
public:
    AudioRenderSection(RenderAudioWorker& worker, std::unordered_set<std::int32_t>& keys, Edit::Scene& scene,
                       std::int32_t frame, Media::AudioBuffer& block);
    ~AudioRenderSection();
    AudioRenderSection(const AudioRenderSection&) = delete;
    AudioRenderSection& operator=(const AudioRenderSection&) = delete;

private:
    struct Walk;
    std::unique_ptr<Walk> walk_;
};

}  // namespace Render
