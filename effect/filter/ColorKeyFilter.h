/*
 * Declares a colour key filter that works with separate luminance and chroma tolerances and an
 * optional border correction. CommonResource holds the two shaders, one for each pass, and the
 * constants that both passes read.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>

namespace Effect {

// "カラーキー": makes colours near a key colour transparent.
class ColorKeyFilter final : public EffectBase {
public:
    ColorKeyFilter();
    ~ColorKeyFilter() override;

    // The mask and its border correction, and their constants.
    struct CommonResource {
        // Each three-float group is followed by a single four-byte value, which fills two 16-byte
        // registers exactly, 32 bytes without padding. Moving range or divie would shift the
        // vectors the shader reads.
        struct Constant {
            float key[3];
            std::int32_t range;
            // Tolerances for Y, U and V, in that order; U and V get the same value.
            float len[3];
            float divie;
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader mask;
        Media::PixelShader border;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    // Keys the input buffer in place and returns it.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber luminanceRange{items, L"輝度範囲", 400.0, 0.0, 4096.0, 1.0};
    EffectItemNumber chromaRange{items, L"色差範囲", 400.0, 0.0, 4096.0, 1.0};
    // Radius of the correction; at 80 the divisor in divie reaches 161 * 161 = 25921.
    EffectItemNumber border{items, L"境界補正", 1.0, 0.0, 80.0, 1.0};
    EffectItemColor keyColor{items, L"基準色", 0, 0, 0, true, EffectItemType::ColorOptional};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
