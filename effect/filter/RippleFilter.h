/*
 * Declares the ripple effect's parameter items and the GPU data that its pass needs. The items
 * fill the object's list as they are constructed, the resource methods provide the shader set, and
 * filterVideo turns an input image into a new one. The shader, its buffer and the CPU copy of its
 * constants are kept together in one shared structure.
 */
#pragma once

#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/object/MoveXYAnchorEffect.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>

namespace Effect {

// "波紋": ripples spreading from a centre with a handle.
class RippleFilter final : public MoveXYAnchorEffect {
public:
    RippleFilter();
    ~RippleFilter() override;

    // The ripple shader and its constants.
    struct CommonResource {
        // Two float pairs and four 32-bit values make 32 bytes, a multiple of the 16 that a
        // Direct3D constant buffer requires; order and types must match the shader's layout.
        struct Constant {
            float center[2];
            float multiply[2];
            float offset;
            std::int32_t rippleNum;
            std::int32_t interval;
            std::int32_t amplifier;
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader ripple;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    // A new buffer of the image's size, the waves at the object's local time.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    // Construction order is list order, so moving an item's declaration also moves its entry in
    // items.
    EffectItemNumber centerX{items, L"中心X", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumber centerY{items, L"中心Y", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumberGroup center{items, L"Group", {&centerX, &centerY}};
    EffectItemNumber width{items, L"幅", 30.0, 1.0, 400.0, 0.1};
    EffectItemNumber height{items, L"高さ", 15.0, -400.0, 400.0, 0.1};
    EffectItemNumber speed{items, L"速度", 150.0, -2000.0, 2000.0, 0.1};
    EffectItemInteger rippleCount{items, L"波紋数", 0, 0, 100, true};
    EffectItemInteger rippleInterval{items, L"波紋間隔", 0, 0, 100, true};
    EffectItemInteger amplifyCount{items, L"増幅減衰回数", 0, -100, 100, true};

private:
    // Starts out null, and shared ownership lets several effects hold one set.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
