#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "モノラル化": mixes the two channels into one.
class AudioMonoFilter final : public EffectBase {
public:
    AudioMonoFilter();
    ~AudioMonoFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // Both planes receive the weighted sum of the two channels: at 0 the sum L + R, not the mean.
    std::unique_ptr<Media::AudioBuffer> filterAudio(Render::RenderAudioTargetObject& context,
                                                    std::unique_ptr<Media::AudioBuffer>&& block) override;

    EffectItemNumber ratio{items, L"比率", 0.0, -100.0, 100.0, 0.01};
};

}  // namespace Effect
