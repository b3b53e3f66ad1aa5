#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "media/ComputeShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>

namespace Effect {

// "ライト": lights the opaque part of the image from its edges.
class LightFilter final : public EffectBase {
public:
    LightFilter();
    ~LightFilter() override;

    // The five box passes, running sums over segments of lines, and their constants.
    struct CommonResource {
        struct Constant {
            float color[4];
            std::int32_t range;
            float divide;
            // The output's size.
            std::int32_t width;
            std::int32_t height;
        };
        CommonResource();
        ~CommonResource();
        Media::ComputeShader growX;
        Media::ComputeShader growAlphaY;
        Media::ComputeShader boxX;
        Media::ComputeShader alphaY;
        Media::ComputeShader inverseAlphaY;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };
    // The strengths of the inner and outer light for a strength and a ratio of -1 to 1.
    struct Split {
        float inner;
        float outer;
    };
    static Split splitOf(float strength, float ratio);

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 300.0, 0.1};
    EffectItemNumber spread{items, L"拡散", 25.0, 0.0, 500.0, 1.0};
    EffectItemNumber ratio{items, L"比率", 0.0, -100.0, 100.0, 0.1};
    EffectItemCheck backlight{items, L"逆光", false, true};
    EffectItemColor color{items, L"色", 255, 255, 255, false, EffectItemType::Color};

private:
    // A pass of the constants over all of target, vertical or not.
    void pass(Media::ResourceBuffer& target, Media::ComputeShader& shader, Media::ResourceBuffer& source,
              float divide, bool vertical);

    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
