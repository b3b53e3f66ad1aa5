#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "音量調整": volume and left-right balance.
class AudioVolume final : public EffectBase {
public:
    AudioVolume();
    ~AudioVolume() override;

    std::shared_ptr<EffectBase> create() override;
    // The volume and balance go into the context's gains; the samples are not touched.
    std::unique_ptr<Media::AudioBuffer> filterAudio(Render::RenderAudioTargetObject& context,
                                                    std::unique_ptr<Media::AudioBuffer>&& block) override;

    EffectItemNumber volume{items, L"音量", 100.0, 0.0, 1000.0, 0.01};
    EffectItemNumber pan{items, L"左右", 0.0, -100.0, 100.0, 0.01};
};

}  // namespace Effect
