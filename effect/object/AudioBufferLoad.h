#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"

namespace Effect {

// "オーディオバッファ": the sound mixed so far in the audio block, as the object's sound.
class AudioBufferLoad final : public EffectBase {
public:
    AudioBufferLoad();
    ~AudioBufferLoad() override;

    std::shared_ptr<EffectBase> create() override;
    // A copy of the block's mix so far; "オーディオバッファをクリア" then silences the mix.
    std::unique_ptr<Media::AudioBuffer> inputAudio(Render::RenderAudioTargetObject& context) override;

    EffectItemCheck clearBuffer{items, L"オーディオバッファをクリア", true, true};
};

}  // namespace Effect
