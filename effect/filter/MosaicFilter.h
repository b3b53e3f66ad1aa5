#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"

namespace Effect {

// "モザイク": enlarges blocks of the image.
class MosaicFilter final : public EffectBase {
public:
    MosaicFilter();
    ~MosaicFilter() override;

    // The two enlarge passes; the reductions and constants are the shader set's.
    struct CommonResource {
        CommonResource();
        ~CommonResource();
        Media::PixelShader plain;
        Media::PixelShader tile;
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber size{items, L"サイズ", 12.0, 1.0, 2000.0, 1.0};
    EffectItemCheck tile{items, L"タイル風", false, true};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
