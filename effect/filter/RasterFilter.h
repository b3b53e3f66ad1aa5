/*
 * Declares a filter that displaces rows or columns in a travelling wave, together with the
 * constant block its shaders read. Four shaders cover the two directions, each with and without
 * random amplitude, and instances can share one set of them.
 */
#pragma once

#include <cstdint>

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"

namespace Effect {

// "ラスター": shifts rows or columns in a wave.
class RasterFilter final : public EffectBase {
public:
    RasterFilter();
    ~RasterFilter() override;

    struct CommonResource {
        // Copied to the shader byte for byte, so the order and types of the fields are part of the
        // contract; the size must stay 32 bytes.
        struct Constant {
            // 1 for random amplitude, otherwise 0.
            std::int32_t type;
            // The amplitude when drawing on a frame buffer, otherwise 0.
            std::int32_t offset;
            float length;
            float cycle;
            float PI2divideRange;
            float divideRange;
            float padding[2];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader horizontal;
        Media::PixelShader vertical;
        Media::PixelShader randomHorizontal;
        Media::PixelShader randomVertical;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    // A new image widened by "横幅" on both sides (its size kept on a filter object's frame).
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber width{items, L"横幅", 100.0, 0.0, 2000.0, 1.0};
    // The wavelength in pixels; if it rounds to 0 the image passes through unchanged.
    EffectItemNumber height{items, L"高さ", 100.0, 0.0, 2000.0, 1.0};
    // A negative value makes the wave travel the other way.
    EffectItemNumber cycle{items, L"周期", 1.0, -40.0, 40.0, 0.01};
    EffectItemCheck vertical{items, L"縦ラスター", false, true};
    EffectItemCheck randomAmplitude{items, L"ランダム振幅", false, true};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
