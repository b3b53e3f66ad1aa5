/*
 * Clears a section's target to the scene's background colour in a task for the object thread, then
 * lets go of the last object's image in a second one.
 */
#include "render/RenderVideoWorker.h"

#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "project/Scene.h"

namespace Render {

// Until the layer walk joins the worker, a section prepares the target and
// draws no object.
void RenderVideoWorker::renderSection(Edit::Scene& scene, std::int32_t, Media::RenderBuffer& target, ResourceCache&,
                                      Anchor::AnchorList*)
{
    const auto width = static_cast<std::uint32_t>(scene.width);
    const auto height = static_cast<std::uint32_t>(scene.height);
    const auto& b = scene.background;
    // The colour is premultiplied by its alpha: (1, 0.5, 0) at alpha 0.5 clears to (0.5, 0.25, 0,
    // 0.5).
    const std::array<float, 4> clear = {b[0] * b[3], b[1] * b[3], b[2] * b[3], b[3]};
    // Size and colour are copied into the task but target is held by reference, so the caller must
    // keep it alive until the task has run.
    postObjectTask([this, &target, width, height, clear] {
        target.createTexture2D(width, height);
        const auto& view = target.createRenderTargetView();
        Platform::Gpu::ContextScope scope(*direct3D_.device);
        direct3D_.context->clearRenderTargetView(view, clear.data());
    });
    postObjectTask([this] { lastObjectImage_.reset(); });
}

}  // namespace Render
