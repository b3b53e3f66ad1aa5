#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>

namespace Effect {

// "方向ブラー": blur along one direction.
class BlurDirectionFilter final : public EffectBase {
public:
    BlurDirectionFilter();
    ~BlurDirectionFilter() override;

    // The directional pass and its constants.
    struct CommonResource {
        struct Constant {
            float offset[2];
            float step[2];
            float stepRatio;
            std::int32_t sampleNum;
            float padding[2];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader direction;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // Reads image without consuming it. range in pixels on each side, angle in degrees (0 blurs
    // vertically), stepRatio scales the backward steps.
    std::unique_ptr<Media::ResourceBuffer> directionBlur(Media::ResourceBuffer& image, float range, float angle,
                                                         float stepRatio, bool fixed);

    EffectItemNumber range{items, L"範囲", 20.0, 0.0, 1000.0, 1.0};
    EffectItemNumber angle{items, L"角度", 50.0, -3600.0, 3600.0, 0.01};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
