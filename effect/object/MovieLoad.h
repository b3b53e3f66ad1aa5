#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemTimeRangeNumber.h"
#include "effect/item/EffectItemYUV.h"
#include "effect/EffectHooks.h"
#include "effect/object/InputMultiTrackMovieEffect.h"
#include "media/ResourceBuffer.h"

#include <functional>
#include <vector>

namespace Effect {

// "動画ファイル": the picture and sound of a movie file.
class MovieLoad final : public EffectBase, public InputMultiTrackMovieEffect {
public:
    MovieLoad();
    ~MovieLoad() override;

    // The frame at the mapped time through the image cache, converted with the "YUV" choice.
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    std::unique_ptr<Media::AudioBuffer> inputAudio(Render::RenderAudioTargetObject& context) override;
    void preInputAudio(Render::RenderAudioTargetObject& context) override;
    std::wstring getDisplayName() override;
    // 0: the "音声付き" value; 1: the sound track count (0 without sound).
    std::int32_t getAudioTrackInfo(std::int32_t query) override;
    // (height << 16) | width of the picture stream; 0 without one.
    std::uint32_t getSourceSize() override;
    InputMovieEffect* getInputMovieEffect() override;
    std::shared_ptr<Media::WaveformBuffer> getWaveform(Render::RenderVideoTargetObject& context) override;
    double getWaveformPosition(Render::RenderVideoTargetObject& context) override;
    bool onEffectEvent(EffectEvent& event) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    void updateItemVisibility() override;
    void setupEffectSetting(Component::EffectSetting& block) override;
    std::shared_ptr<EffectBase> create() override;

    Media::YuvConvertOption yuvOption() const;
    // The "YUVの設定" popup: "YUV色空間" ("自動", then the list) and "YUVレンジ"
    // (disabled for ZR48); choose gets (colour space, range) of the chosen entry.
    std::vector<PopupMenuEntry> yuvMenuEntries(const std::vector<std::wstring>& colorSpaces,
                                               std::function<void(std::int32_t, std::int32_t)> choose) const;
    // The "YUVの設定" button's click: the popup over the YUV colour-space list; a
    // choice stops playback and stores the value in an edit transaction with an
    // effect undo record. self is this effect's shared owner.
    void showYuvMenu(const std::shared_ptr<EffectBase>& self);

    EffectItemTimeRangeNumber position{items, L"再生位置", 0.0, 0.0, 100000.0, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100.0, -2000.0, 2000.0, 0.01, EffectItemType::SpeedNumber};
    // The input service's movie extensions come with the input service.
    EffectItemFile file{items, L"ファイル", L"", L""};
    EffectItemInteger track{items, L"トラック", 0, 0, 0, true};
    EffectItemCheck loop{items, L"ループ再生", false, true};
    // Kept in the project without a row: 1 when the file has sound.
    EffectItemInteger withAudio{items, L"音声付き", 0, 0, 1, false, EffectItemType::HiddenInteger};
    EffectItemYUV yuv{items, L"YUV"};
};

}  // namespace Effect
