#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "ライトブルーム(カメラ制御)": a bloom pass over the camera's finished frame.
class CameraLightBloom final : public EffectBase {
public:
    CameraLightBloom();
    ~CameraLightBloom() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 500.0, 0.1};
    EffectItemNumber spread{items, L"拡散", 400.0, 0.0, 2000.0, 1.0};
};

}  // namespace Effect
