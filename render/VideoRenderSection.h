#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/RenderVideoTargetObject.h"

namespace Anchor {
class AnchorList;
}
namespace Edit {
class Object;
class Scene;
}  // namespace Edit
namespace Media {
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Render {

class ResourceCache;
class VideoRenderSectionHost;

// Raises "invalid scene settings." when the scene's width, height, frame rate,
// scale or audio rate is below 1: every frame-to-time conversion divides by
// them and a zero size makes no texture. Frame and audio tasks call it first.
void checkSceneSettings(const Edit::Scene& scene);

// Draws one scene at one frame into the target: the constructor walks the
// layers on the calling (render) thread and posts every drawing step to the
// host's object thread. The caller waits for that thread before it releases
// the target, the cache or its read section. Raises what an effect raises on
// the render thread; the scene's key is then taken out of the set again.
class VideoRenderSection {
public:
    // maxLayer bounds the walk (inclusive); in sub-frame mode time is the exact
    // time to draw, time controls are ignored and the recursion key differs.
    VideoRenderSection(VideoRenderSectionHost& worker, Edit::Scene& scene, std::int32_t frame,
                       Media::RenderBuffer& target, ResourceCache* cache, Anchor::AnchorList* anchors,
                       std::int32_t maxLayer, bool subFrame, double time);
    ~VideoRenderSection();
    VideoRenderSection(const VideoRenderSection&) = delete;
    VideoRenderSection& operator=(const VideoRenderSection&) = delete;

    // The key a section of the scene holds in the worker's set.
    static std::int32_t sceneKey(const Edit::Scene& scene, bool subFrame);

private:
    struct Walk;
    std::unique_ptr<Walk> walk_;
};

}  // namespace Render
