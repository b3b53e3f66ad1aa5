#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemTimeRangeNumber.h"
#include "effect/item/EffectItemYUV.h"
#include "effect/object/InputMultiTrackMovieEffect.h"

namespace Effect {

// "動画ファイル": the picture and sound of a movie file.
class MovieLoad final : public EffectBase, public InputMultiTrackMovieEffect {
public:
    MovieLoad();
    ~MovieLoad() override;

    std::wstring getDisplayName() override;
    InputMovieEffect* getInputMovieEffect() override;
    std::shared_ptr<EffectBase> create() override;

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
