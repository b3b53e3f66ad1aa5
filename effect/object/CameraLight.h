#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "並行光源(カメラ制御)": a directional light of the camera's scene, with or without shadows.
class CameraLight final : public EffectBase {
public:
    CameraLight();
    ~CameraLight() override;

    void updateItemVisibility() override;
    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber latitude{items, L"緯度", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber longitude{items, L"経度", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber tilt{items, L"傾き", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber brightness{items, L"明るさ", 50.0, 0.0, 200.0, 0.01};
    EffectItemColor color{items, L"色", 0xff, 0xff, 0xff};
    EffectItemCheck shadow{items, L"影を付ける", true, true};
    EffectItemInteger shadowRange{items, L"影の範囲", 20000, 1000, 100000, true};
};

}  // namespace Effect
