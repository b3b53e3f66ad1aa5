#pragma once

#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/object/MoveEffect.h"
#include "render/RenderVideoTargetObjectControls.h"

namespace Effect {

// "グループ制御": moves, turns and scales the pictures of the layers below it as one group.
class GroupControl final : public MoveEffect, public Render::GroupTransform {
public:
    GroupControl();
    ~GroupControl() override;

    // Computes this frame's matrices from the items, inside the enclosing group's.
    void controlVideo(Render::RenderVideoTargetObject& context) override;
    EffectItemLayerRange& getLayerRange() override;
    std::shared_ptr<EffectBase> create() override;

    Platform::Math::Matrix getWorldMatrix(const Render::RenderVideoTargetObject& context) override;
    Platform::Math::Matrix getViewMatrix(const Render::RenderVideoTargetObject& context) override;
    Platform::Math::Quaternion getRotation(const Render::RenderVideoTargetObject& context) override;

    // Rotation about z, then y, then x, scaling about the origin, then the move.
    static Platform::Math::Matrix localMatrix(float x, float y, float z, float rotationX, float rotationY,
                                              float rotationZ, float scale);

    EffectItemNumber x{items, L"X", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber y{items, L"Y", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber z{items, L"Z", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
    EffectItemNumber rotationX{items, L"X軸回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber rotationY{items, L"Y軸回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber rotationZ{items, L"Z軸回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber zoom{items, L"拡大率", 100.0, 0.0, 10000.0, 0.001};
    // 0 means every following layer.
    EffectItemLayerRange layerRange{items, L"対象レイヤー数", 0, 0, 1000, true};

    // Rewritten by every controlVideo; the members of the same frame read them.
    Platform::Math::Matrix groupMatrix;
    Platform::Math::Matrix viewMatrix;
    Platform::Math::Quaternion rotation;
    // The group and every enclosing one only move in x and y.
    bool planar = true;
};

}  // namespace Effect
