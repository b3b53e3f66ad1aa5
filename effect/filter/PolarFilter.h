#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

namespace Effect {

// "極座標変換": bends the image around a centre.
class PolarFilter final : public EffectBase {
public:
    PolarFilter();
    ~PolarFilter() override;

    // The polar shader and its constants.
    struct CommonResource {
        struct Constant {
            float rsize;
            float offset;
            float pix;
            float pia;
            float pio;
            float kx;
            float ky;
            float padding;
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader polar;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    // A new square buffer around the disc; the placement centre goes to the disc's centre.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber centerWidth{items, L"中心幅", 0.0, 0.0, 2000.0, 1.0};
    EffectItemNumber scale{items, L"拡大率", 100.0, 100.0, 800.0, 0.01};
    EffectItemNumber rotation{items, L"回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber swirl{items, L"渦巻", 0.0, -8.0, 8.0, 0.001};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
