/*
 * Declares a video filter that recolours an image from three user items: a strength of 0 to 100, a
 * colour and a flag for keeping luminance. The shader and its constants sit in CommonResource,
 * held through a shared pointer so that several instances can use one set.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>

namespace Effect {

// "単色化": tints the image with one colour.
class MonochromeFilter final : public EffectBase {
public:
    MonochromeFilter();
    ~MonochromeFilter() override;

    // The tint pass and its constants.
    struct CommonResource {
        // Eight floats, 32 bytes: the padding after yuv fills the second group of four, as
        // Direct3D wants constant buffers in multiples of 16 bytes.
        struct Constant {
            float level[4];
            float yuv[3];
            float padding;
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader tint;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 100.0, 0.1};
    EffectItemColor color{items, L"色", 255, 255, 255, false, EffectItemType::Color};
    EffectItemCheck keepLuminance{items, L"輝度を保持する", true, true};

private:
    // Null in a new instance until createResource or shareResource has run.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
