/*
 * Declares a filter that replaces a selected colour region, together with the GPU resources its
 * instances share. The items supply the ranges, both colours and the border radius; filterVideo
 * turns them into a Constant block and picks one of the two shaders.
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

// "特定色域変換": turns one range of hues into another colour.
class ColorChangeFilter final : public EffectBase {
public:
    ColorChangeFilter();
    ~ColorChangeFilter() override;

    // The pass without and with border correction, and their constants.
    struct CommonResource {
        // filterVideo fills this by position, so the field order must match its initializer as
        // well as the shader. Twelve four-byte fields make 48 bytes; the padding reaches the
        // multiple of 16 that Direct3D asks of a constant buffer.
        struct Constant {
            float afterY;
            float afterU;
            float afterV;
            float beforeY;
            float beforeU;
            float beforeV;
            std::int32_t range;
            // Reciprocal of (2 * range + 1) squared, 1/9 for a range of 1.
            float divie;
            float correct;
            float padding[3];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader change;
        Media::PixelShader changeBorder;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    // Selects the region through the registered chroma key's key map.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber hueRange{items, L"色相範囲", 16.0, 0.0, 256.0, 1.0};
    EffectItemNumber saturationRange{items, L"彩度範囲", 96.0, 0.0, 256.0, 1.0};
    EffectItemNumber border{items, L"境界補正", 1.0, 0.0, 8.0, 1.0};
    EffectItemColor beforeColor{items, L"変換前の色", 0, 0, 0, true, EffectItemType::ColorOptional};
    EffectItemColor afterColor{items, L"変換後の色", 255, 255, 255, false, EffectItemType::ColorOptional};
    EffectItemCheck colorCorrect{items, L"色彩補正", false, true};

private:
    // Null until createResource or shareResource has run with resources at hand.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
