#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"

namespace Effect {

// "拡散光": a soft light spread over the image.
class DiffusionFilter final : public EffectBase {
public:
    DiffusionFilter();
    ~DiffusionFilter() override;

    // The combining pass; its constants go through the built-in set's shared buffer.
    struct CommonResource {
        CommonResource();
        ~CommonResource();
        Media::PixelShader combine;
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber strength{items, L"強さ", 50.0, 0.0, 100.0, 0.1};
    EffectItemNumber spread{items, L"拡散", 12.0, 0.0, 500.0, 1.0};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
