/*
 * Declares an output that leaves the picture to BasicOutput and hands its sound, with its own
 * volume and balance items, to the mixing code of OutputAudioEffect.
 */
#pragma once

#include "effect/object/BasicOutput.h"
#include "effect/object/OutputAudioEffect.h"

namespace Effect {

// "映像再生": draws an object's picture and plays its sound.
class MovieOutput final : public BasicOutput, public OutputAudioEffect {
public:
    MovieOutput();
    ~MovieOutput() override;

    std::shared_ptr<EffectBase> create() override;
    void outputAudio(Render::RenderAudioTargetObject& context, Media::AudioBuffer& target,
                     std::unique_ptr<Media::AudioBuffer>&& source) override;

    EffectItemGroupLabel audioLabel{items, L"音声"};
    EffectItemNumber volume{items, L"音量", 100.0, 0.0, 1000.0, 0.01};
    // 100 silences the left channel, -100 the right.
    EffectItemNumber balance{items, L"左右", 0.0, -100.0, 100.0, 0.01};
};

}  // namespace Effect
