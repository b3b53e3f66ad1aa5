/*
 * Declares a filter whose five checks may be combined freely, and the shader set that its
 * instances hold in common. One instance builds the set through createResource and others copy the
 * pointer through shareResource, so the shaders stay alive until the last holder is gone.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "media/PixelShader.h"

namespace Effect {

// "反転": flips the image or inverts its luminance, hue or alpha.
class BasicInvert final : public EffectBase {
public:
    BasicInvert();
    ~BasicInvert() override;

    std::shared_ptr<EffectBase> create() override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    // The remap, colour-inversion and alpha-inversion shaders, loaded once for the class.
    struct CommonResource {
        CommonResource();
        Media::PixelShader remap;
        Media::PixelShader invertColor;
        Media::PixelShader invertAlpha;
    };

    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }

    EffectItemCheck flipVertical{items, L"上下反転", false, true};
    EffectItemCheck flipHorizontal{items, L"左右反転", false, true};
    EffectItemCheck invertLuminance{items, L"輝度反転", false, true};
    EffectItemCheck invertHue{items, L"色相反転", false, true};
    EffectItemCheck invertAlpha{items, L"透明度反転", false, true};

private:
    // Null until createResource or shareResource has run, and still null after createResource if
    // filter resources are unavailable.
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
