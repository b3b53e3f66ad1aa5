#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/object/InputMultiTrackMovieEffect.h"

namespace Effect {

// "音声ファイル": the sound of any file the input service reads.
class AudioLoad final : public EffectBase, public InputMultiTrackMovieEffect {
public:
    AudioLoad();
    ~AudioLoad() override;

    // The frame's samples through the audio cache, at the mapped time and speed.
    std::unique_ptr<Media::AudioBuffer> inputAudio(Render::RenderAudioTargetObject& context) override;
    void preInputAudio(Render::RenderAudioTargetObject& context) override;
    std::wstring getDisplayName() override;
    InputMovieEffect* getInputMovieEffect() override;
    std::shared_ptr<Media::WaveformBuffer> getWaveform(Render::RenderVideoTargetObject& context) override;
    double getWaveformPosition(Render::RenderVideoTargetObject& context) override;
    bool onEffectEvent(EffectEvent& event) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    void updateItemVisibility() override;
    void setupEffectSetting(Component::EffectSetting& block) override;
    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber position{items, L"再生位置", 0.0, 0.0, 100000.0, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100.0, -2000.0, 2000.0, 0.01, EffectItemType::SpeedNumber};
    // The input service's sound extensions come with the input service.
    EffectItemFile file{items, L"ファイル", L"", L""};
    EffectItemInteger track{items, L"トラック", 0, 0, 0, true};
    EffectItemCheck loop{items, L"ループ再生", false, true};
};

}  // namespace Effect
