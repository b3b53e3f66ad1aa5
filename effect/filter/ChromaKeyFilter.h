/*
 * Declares a filter that keys out a colour, with its tolerances, its corrections and the resource
 * its passes share. Callers can use the whole filter through filterVideo, or only the map through
 * createKeyMap. Both go through the same constants, held once per resource and not per instance.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "core/ColorF.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

#include <cstdint>

namespace Effect {

// "クロマキー": makes a range of hues transparent.
class ChromaKeyFilter final : public EffectBase {
public:
    ChromaKeyFilter();
    ~ChromaKeyFilter() override;

    // The key map, the final pass and its border variant, and their constants.
    struct CommonResource {
        // Ten values of 4 bytes and 8 bytes of padding make 48, a multiple of 16 as a Direct3D
        // constant buffer needs. Order and size must agree with the shaders.
        struct Constant {
            float keyH;
            float keyS;
            float lenH;
            float lenS;
            float keyU;
            float keyV;
            std::int32_t range;
            // One over the pixel count of the border square, (2 * range + 1) squared.
            float divie;
            float correct;
            // Holds 0 while the transparency correction is checked and 1 otherwise.
            float transparent;
            float padding[2];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader keyMap;
        Media::PixelShader final;
        Media::PixelShader finalBorder;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        // Overwritten by each createKeyMap call and read again by the final pass, so it describes
        // the latest key map only.
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // Reads source without consuming it. Needs the registered prototype.
    std::unique_ptr<Media::ResourceBuffer> createKeyMap(Media::ResourceBuffer& source, const Media::ColorF& key,
                                                        float hueRange, float saturationRange, std::int32_t border,
                                                        bool colorCorrect, bool transparencyCorrect);

    EffectItemNumber hueRange{items, L"色相範囲", 16.0, 0.0, 256.0, 1.0};
    EffectItemNumber saturationRange{items, L"彩度範囲", 96.0, 0.0, 256.0, 1.0};
    // The cost grows with the square of this: the top value of 8 means a square of 17 x 17 pixels.
    EffectItemNumber border{items, L"境界補正", 1.0, 0.0, 8.0, 1.0};
    // While this is unset, filterVideo returns the picture unchanged.
    EffectItemColor keyColor{items, L"基準色", 0, 0, 0, true, EffectItemType::ColorOptional};
    EffectItemCheck colorCorrect{items, L"色彩補正", false, true};
    EffectItemCheck transparencyCorrect{items, L"透過補正", false, true};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
