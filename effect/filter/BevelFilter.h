/*
 * Declares a filter that draws raised edges, with the shader, constant buffer and constant values
 * its instances share. Since the constant values are shared too, filterVideo writes them afresh
 * for each draw.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>

namespace Effect {

// "凸エッジ": makes the edges of the image look raised.
class BevelFilter final : public EffectBase {
public:
    BevelFilter();
    ~BevelFilter() override;

    // The raised-edge shader and its constants.
    struct CommonResource {
        // Filled by position in filterVideo, so a change of field order has to be made there as
        // well as in the shader.
        struct Constant {
            float step[2];
            float depth;
            std::int32_t sampleNum;
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader bevel;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    // An upper bound in pixels, cut further to half the image's smaller side.
    EffectItemNumber width{items, L"幅", 4.0, 0.0, 100.0, 1.0};
    EffectItemNumber height{items, L"高さ", 1.0, 0.0, 3.0, 0.01};
    EffectItemNumber angle{items, L"角度", 45.0, -3600.0, 3600.0, 0.01};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
