#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "render/RenderAudioWorker.h"

namespace Edit {
class Scene;
}
namespace Media {
class ImageBuffer;
}

namespace Render {

class RenderVideoWorker;

// The scene id of a media name "*" + decimal id, with a trailing "*" while a
// file output runs; none for any other name.
std::optional<std::int32_t> sceneIdOfMediaName(const std::wstring& name);

// What the caches ask of the workers, answered before returning. Each runs on
// the calling thread, which holds a read section; the scene image on the video
// worker's render thread. A hand-over the worker dropped (it stopped) gives nothing.
std::shared_ptr<Media::ImageBuffer> renderSceneFrameAndWait(RenderVideoWorker& worker, Edit::Scene& scene,
                                                            std::int32_t frame);
void createSceneAudioBlockAndWait(RenderAudioWorker& worker, Edit::Scene& scene, std::int32_t block,
                                  const SceneAudioBlockCallback& done);

}  // namespace Render
