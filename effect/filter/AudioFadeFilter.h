#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "音量フェード": fades the sound in and out over the first and last seconds.
class AudioFadeFilter final : public EffectBase {
public:
    AudioFadeFilter();
    ~AudioFadeFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // A linear ramp across the block, one frame long, between the gains at its start and end.
    std::unique_ptr<Media::AudioBuffer> filterAudio(Render::RenderAudioTargetObject& context,
                                                    std::unique_ptr<Media::AudioBuffer>&& block) override;

    EffectItemNumber fadeIn{items, L"イン", 0.5, 0.0, 10.0, 0.01};
    EffectItemNumber fadeOut{items, L"アウト", 0.5, 0.0, 10.0, 0.01};
};

}  // namespace Effect
