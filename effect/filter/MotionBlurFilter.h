#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/object/OutputShaderEffect.h"

namespace Effect {

// "モーションブラー": blends sub-frame renders of the moving object into a trail
// kept in the VRAM cache from frame to frame.
class MotionBlurFilter final : public EffectBase, public OutputShaderEffect {
public:
    MotionBlurFilter();
    ~MotionBlurFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // Render thread: prepares the trail and queues the sub-renders between the
    // previous position and this one ahead of the object's own pass.
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    // The trail replaces the image, drawn 1:1 over the frame; in a sub-render the
    // image is blended into the trail and the nested chain ends, the image given back
    // for the next sub-frame when it is the input's own.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // One sub-render's picture drawn with the object's transform and blended into the trail:
    // trail = sub-frame x (1 - factor) + trail x factor, with the factor of the frame that queued it.
    void execute(Render::RenderVideoTargetObject& context, Media::ResourceBuffer& image,
                 Media::ResourceBuffer& trail);

    // The weight of the old trail for the blur length e (interval x sub-frames) at position of an
    // object over first..last with n sub-frames a frame: less near the object's ends.
    static float trailFactor(double e, double position, double first, double last, std::int32_t n);

    // What the trail's texture is multiplied by to give its picture.
    struct TrailScale;

    EffectItemNumber interval{items, L"間隔", 1.0, 0.0, 100.0, 0.01};
    EffectItemNumber resolution{items, L"分解能", 10.0, 1.0, 100.0, 1.0};
    EffectItemCheck afterimage{items, L"残像", false, true};

private:
    // The trail of the scene's size for this instance; none outside a cache.
    std::shared_ptr<Media::ResourceBuffer> findTrail(const Render::RenderVideoTargetObject& context) const;

    // Shared with the queued tasks.
    std::shared_ptr<TrailScale> trailScale;

    double lastPosition = 0.0;
    std::int32_t lastRequestFrame = std::numeric_limits<std::int32_t>::max();
    // The frame was drawn while the preview showed the camera's free view.
    bool suspended = false;
};

}  // namespace Effect
