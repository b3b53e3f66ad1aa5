#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"

namespace Effect {

// "ローテーション": turns the image by quarter turns.
class BasicRotate final : public EffectBase {
public:
    BasicRotate();
    ~BasicRotate() override;

    std::shared_ptr<EffectBase> create() override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    // The remap and transposed remap shaders, loaded once for the class.
    struct CommonResource {
        CommonResource();
        Media::PixelShader remap;
        Media::PixelShader remapTransposed;
    };

    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }

    EffectItemNumber quarterTurns{items, L"90度回転", 0.0, -4.0, 4.0, 1.0};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
