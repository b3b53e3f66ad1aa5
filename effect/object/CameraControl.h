#pragma once

#include "effect/item/EffectItemLayerObject.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/object/MoveEffect.h"
#include "effect/object/OutputShaderEffect.h"

namespace Effect {

// "カメラ制御": shows the layers below it as a 3D scene through a perspective camera.
class CameraControl final : public MoveEffect, public OutputShaderEffect {
public:
    CameraControl();
    ~CameraControl() override;

    EffectItemLayerRange& getLayerRange() override;
    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber x{items, L"X", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber y{items, L"Y", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber z{items, L"Z", -1024.0, -100000.0, 100000.0, 0.01};
    EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
    EffectItemNumber targetX{items, L"目標X", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber targetY{items, L"目標Y", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber targetZ{items, L"目標Z", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumberGroup target{items, L"Group2", {&targetX, &targetY, &targetZ}};
    // Layer numbers from 1; 0 chooses no layer.
    EffectItemLayerObject targetLayer{items, L"目標レイヤー", 0.0, 0.0, 1000.0, 1.0};
    EffectItemLayerObject focusLayer{items, L"焦点レイヤー", 0.0, 0.0, 1000.0, 1.0};
    EffectItemNumber tilt{items, L"傾き", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber depthOfField{items, L"深度ぼけ", 0.0, 0.0, 20.0, 0.01};
    // 0 is the default angle of the focal length 1024.
    EffectItemNumber viewAngle{items, L"視野角", 0.0, 0.0, 120.0, 0.01};
    // 0 means every following layer.
    EffectItemLayerRange layerRange{items, L"対象レイヤー数", 0, 0, 1000, true};
};

}  // namespace Effect
