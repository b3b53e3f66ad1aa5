/*
 * Declares a colour correction filter whose six items map onto one constant block for one pixel
 * shader. Percentages are centred on 100, which becomes the neutral factor 1, and instances can
 * share the shader and buffer through CommonResource.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>

namespace Effect {

// "色調補正": brightness, contrast, hue, luminance and saturation in YUV.
class ColorFilter final : public EffectBase {
public:
    ColorFilter();
    ~ColorFilter() override;

    // The correction pass and its constants.
    struct CommonResource {
        // Eight four-byte fields, 32 bytes, a multiple of 16 as Direct3D constant buffers need.
        // Reordering them would break the match with the shader.
        struct Constant {
            float brightness;
            float contrast;
            float hue;
            float luminance;
            float chroma;
            std::int32_t processSaturate;
            // Zero only while hue, luminance and chroma are all neutral.
            std::int32_t processYUV;
            float padding;
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader correct;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        // Rewritten by filterVideo before its draw; values from an earlier call carry no meaning.
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber brightness{items, L"明るさ", 100.0, 0.0, 200.0, 0.01};
    EffectItemNumber contrast{items, L"コントラスト", 100.0, 0.0, 200.0, 0.01};
    // Allows ten full turns either way, so an animated hue can pass 360 without wrapping.
    EffectItemNumber hue{items, L"色相", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber luminance{items, L"輝度", 100.0, 0.0, 200.0, 0.01};
    EffectItemNumber saturation{items, L"彩度", 100.0, 0.0, 200.0, 0.01};
    EffectItemCheck saturate{items, L"飽和する", true, true};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
