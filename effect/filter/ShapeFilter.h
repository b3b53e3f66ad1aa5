#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"

namespace Effect {

// "シャープ": sharpens the image against a blurred copy.
class ShapeFilter final : public EffectBase {
public:
    ShapeFilter();
    ~ShapeFilter() override;

    // The combining pass; its constant is the shader set's shared buffer.
    struct CommonResource {
        CommonResource();
        ~CommonResource();
        Media::PixelShader sharpen;
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber strength{items, L"強さ", 50.0, 0.0, 800.0, 0.1};
    EffectItemNumber range{items, L"範囲", 5.0, 0.0, 100.0, 1.0};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
