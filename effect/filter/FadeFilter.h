#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "フェード": fades the object in and out over its first and last seconds.
class FadeFilter final : public EffectBase {
public:
    FadeFilter();
    ~FadeFilter() override;

    // Seconds since the object's start (later by the context's start delay) and seconds left to its end.
    struct PhaseTimes {
        double elapsed;
        double remaining;
    };
    // None without an object or a frame rate.
    static bool phaseTimes(const Render::RenderVideoTargetObject& context, PhaseTimes& times);

    std::shared_ptr<EffectBase> create() override;
    // Scales the placement's opacity; the image passes through.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber fadeIn{items, L"イン", 0.5, 0.0, 10.0, 0.01};
    EffectItemNumber fadeOut{items, L"アウト", 0.5, 0.0, 10.0, 0.01};
};

}  // namespace Effect
