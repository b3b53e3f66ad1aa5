#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemNumber.h"
#include "media/RenderBuffer.h"

namespace Effect {

// "並行光源(カメラ制御)": a directional light of the camera's scene, with or without shadows.
class CameraLight final : public EffectBase {
public:
    CameraLight();
    ~CameraLight() override;

    // Appends the light to the frame's list, with an empty shadow-map slot.
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    bool onEffectEvent(EffectEvent& event) override;
    void updateItemVisibility() override;
    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber latitude{items, L"緯度", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber longitude{items, L"経度", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber tilt{items, L"傾き", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber brightness{items, L"明るさ", 50.0, 0.0, 200.0, 0.01};
    EffectItemColor color{items, L"色", 0xff, 0xff, 0xff};
    EffectItemCheck shadow{items, L"影を付ける", true, true};
    EffectItemInteger shadowRange{items, L"影の範囲", 20000, 1000, 100000, true};

    // The entry for these values: direction towards the light from the angles in degrees,
    // brightness in percent.
    static Media::RenderBuffer::Light entryFor(float latitude, float longitude, float tilt, float brightness,
                                               const float colour[3], bool shadow, std::int32_t range);
    // Lights of either kind join the frame this way.
    static void appendLight(Render::RenderVideoTargetObject& context, const Media::RenderBuffer::Light& entry);
};

}  // namespace Effect
