#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "環境光(カメラ制御)": the ambient light of the camera's scene.
class CameraLightAmbient final : public EffectBase {
public:
    CameraLightAmbient();
    ~CameraLightAmbient() override;

    // Appends the light to the frame's list, with an empty shadow-map slot.
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber brightness{items, L"明るさ", 50.0, 0.0, 200.0, 0.01};
    EffectItemColor color{items, L"色", 0xff, 0xff, 0xff};
};

}  // namespace Effect
