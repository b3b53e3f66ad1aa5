/*
 * Declares a video filter whose settings belong to each instance, while its shaders and constants
 * can be shared between instances. filterVideo takes its numbers from the items, but clipAngle
 * gets them all as arguments, so a caller can use it without setting any item. Either
 * createResource or shareResource has to run before a draw that needs the mask.
 */
#pragma once

#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/object/MoveXYAnchorEffect.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

namespace Effect {

// "扇クリッピング": clips the image to a fan around a point with a handle.
class AngleClipFilter final : public MoveXYAnchorEffect {
public:
    AngleClipFilter();
    ~AngleClipFilter() override;

    // The narrow and wide sector shaders and their constants.
    struct CommonResource {
        // Uploaded byte for byte, so order and sizes must match the shaders. The padding brings it
        // to 48 bytes, since Direct3D wants constant buffers in multiples of 16.
        struct Constant {
            float offset[2];
            float directionS[2];
            float directionE[2];
            float directionL[2];
            float range;
            float limit;
            float padding[2];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader narrow;
        Media::PixelShader wide;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // Multiplies image in place by the fan mask; transitions use it too.
    void clipAngle(Media::ResourceBuffer& image, float baseAngle, float rangeAngle, float centerX, float centerY,
                   std::int32_t blur, bool centerOnBase);

    EffectItemNumber centerX{items, L"中心X", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumber centerY{items, L"中心Y", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumberGroup center{items, L"Group", {&centerX, &centerY}};
    EffectItemNumber baseAngle{items, L"基準角", 0.0, -3600.0, 3600.0, 0.01};
    // The sign picks the side of the base angle; both ends of the scale clear the image.
    EffectItemNumber rangeAngle{items, L"範囲角", 90.0, -360.0, 360.0, 0.01};
    EffectItemNumber blur{items, L"ぼかし", 1.0, 0.0, 2000.0, 1.0};
    EffectItemCheck centerOnBase{items, L"基準角を中央にする", false, true};

private:
    // Empty until createResource or shareResource fills it.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
