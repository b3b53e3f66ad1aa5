#pragma once

#include <cstdint>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"

namespace Effect {

// "ライトブルーム(カメラ制御)": a bloom pass over the camera's finished frame.
class CameraLightBloom final : public EffectBase {
public:
    CameraLightBloom();
    ~CameraLightBloom() override;

    // Blurs a copy of the frame ever wider and adds it back at each width.
    void controlVideo(Render::RenderVideoTargetObject& context) override;
    std::shared_ptr<EffectBase> create() override;

    // The two box passes and their constant buffer, loaded once for the class.
    struct CommonResource {
        CommonResource();
        Media::PixelShader horizontal;
        Media::PixelShader vertical;
        std::shared_ptr<Platform::Gpu::Buffer> constant;
    };

    void createResource() override;
    void shareResource(EffectBase& prototype) override;

    // One step of the pass: a blur of the work image by radius, or (radius < 0) an add of it
    // onto the frame with factor.
    struct Step {
        std::int32_t radius = 0;
        float factor = 0.0f;
        bool operator==(const Step&) const = default;
    };
    // The steps for "強さ" and "拡散"; none when either is at or below 0. Blurs of radius 0 are left out.
    static std::vector<Step> plan(double strength, double spread);

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 500.0, 0.1};
    EffectItemNumber spread{items, L"拡散", 400.0, 0.0, 2000.0, 1.0};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
