/*
 * Declares a filter that cuts an image along a line or down to a band, with its items and the GPU
 * objects its instances share. The items supply the values for filterVideo, while clipLine takes
 * the same values as arguments, so it works without reading any item.
 */
#pragma once

#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/object/MoveXYAnchorEffect.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

namespace Effect {

// "斜めクリッピング": clips the image along a line through a point with a handle.
class LineClipFilter final : public MoveXYAnchorEffect {
public:
    LineClipFilter();
    ~LineClipFilter() override;

    // The half-plane and band shaders and their constants.
    struct CommonResource {
        // Eight floats in two 16-byte registers: offset and direction fill the first, and the
        // padding completes the second. The order must match what both shaders read.
        struct Constant {
            float offset[2];
            float direction[2];
            float length;
            float range;
            float padding[2];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader halfPlane;
        Media::PixelShader band;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        // The CPU copy uploaded to constant0; it is shared like the buffer, so it is written only
        // inside a context scope.
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // Multiplies image in place by the line mask; transitions use it too.
    void clipLine(Media::ResourceBuffer& image, float angle, std::int32_t width, float centerX, float centerY,
                  std::int32_t blur);

    EffectItemNumber centerX{items, L"中心X", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumber centerY{items, L"中心Y", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumberGroup center{items, L"Group", {&centerX, &centerY}};
    EffectItemNumber angle{items, L"角度", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber blur{items, L"ぼかし", 1.0, 0.0, 2000.0, 1.0};
    // 0 means no band: the image is cut on one side of the line only.
    EffectItemNumber width{items, L"幅", 0.0, -2000.0, 2000.0, 1.0};

private:
    // Empty until createResource or shareResource supplies it.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
