#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemTimeRangeNumber.h"
#include "effect/item/EffectItemScene.h"
#include "effect/object/InputMovieEffect.h"

namespace Effect {

// "シーン": another scene of the project placed as an object, picture and sound.
class SceneLoad final : public EffectBase, public InputMovieEffect {
public:
    SceneLoad();
    ~SceneLoad() override;

    std::int32_t getAudioTrackInfo(std::int32_t query) override;
    InputMovieEffect* getInputMovieEffect() override;
    bool usesReferenceScene(Edit::Scene& scene) override;
    std::int32_t getReferenceSceneIndex() override;
    std::shared_ptr<EffectBase> create() override;

    EffectItemTimeRangeNumber position{items, L"再生位置", 0.0, 0.0, 100000.0, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100.0, -2000.0, 2000.0, 0.01, EffectItemType::SpeedNumber};
    // Scene id; 0 chooses none.
    EffectItemScene scene{items, L"シーン", 0, 0, 1000000};
    EffectItemCheck loop{items, L"ループ再生", false, true};
};

}  // namespace Effect
