/*
 * Declares the edge softening effect: its user items, its four shaders and the constants its
 * passes take. The range and aspect items set the reach on each axis, and blurAlpha decides which
 * of the shaders run.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"

#include <cstdint>

namespace Effect {

// "境界ぼかし": softens the edges of the image.
class BorderBlurFilter final : public EffectBase {
public:
    BorderBlurFilter();
    ~BorderBlurFilter() override;

    // Its passes; their constants go through the built-in set's shared buffer.
    struct CommonResource {
        // Sixteen bytes in horizontal, vertical order: the reach in pixels, then the reciprocal of
        // the span 2 * range + 1.
        struct Constant {
            std::int32_t range[2];
            float divide[2];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader fade;
        Media::PixelShader combine;
        Media::PixelShader alphaX;
        Media::PixelShader alphaY;
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber range{items, L"範囲", 5.0, 0.0, 1000.0, 1.0};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.01};
    EffectItemCheck blurAlpha{items, L"透明度の境界をぼかす", false, true};

private:
    // Null until createResource or shareResource has run; shared ownership keeps the shaders alive
    // as long as one instance holds them.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
