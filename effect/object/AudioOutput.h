/*
 * Declares the audio output effect whose volume and balance tracks outputAudio passes to
 * mixWithVolume.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemGroupLabel.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/object/OutputAudioEffect.h"

namespace Effect {

// "音声再生": plays an object's sound with volume and balance.
class AudioOutput final : public EffectBase, public OutputAudioEffect {
public:
    AudioOutput();
    ~AudioOutput() override;

    std::shared_ptr<EffectBase> create() override;
    void outputAudio(Render::RenderAudioTargetObject& context, Media::AudioBuffer& target,
                     std::unique_ptr<Media::AudioBuffer>&& source) override;

    // Members are constructed in this order, each with items, so moving a line changes the order
    // in which they are set up.
    EffectItemGroupLabel audioLabel{items, L"音声"};
    EffectItemNumber volume{items, L"音量", 100.0, 0.0, 1000.0, 0.01};
    EffectItemNumber balance{items, L"左右", 0.0, -100.0, 100.0, 0.01};
};

}  // namespace Effect
