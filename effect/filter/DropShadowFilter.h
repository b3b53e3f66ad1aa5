#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "media/PixelShader.h"
#include "platform/gpu/Objects.h"

namespace Effect {

// "ドロップシャドウ": a blurred shadow behind the image.
class DropShadowFilter final : public EffectBase {
public:
    DropShadowFilter();
    ~DropShadowFilter() override;

    // The pass that draws the picture over the coloured, blurred silhouette into the result, and
    // its constants: colour x 濃さ, and where the shadow and the picture start in the result.
    struct CommonResource {
        struct Constant {
            float color[4];
            std::int32_t shadowAt[2];
            std::int32_t pictureAt[2];
        };
        CommonResource();
        ~CommonResource();
        Media::PixelShader shadowOver;
        std::shared_ptr<Platform::Gpu::Buffer> constant0;
        Constant constantData{};
    };

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    const std::shared_ptr<CommonResource>& resource() const { return common; }
    // Composites the shadow behind the picture, or draws it apart through the object's output
    // and returns the input itself.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber x{items, L"X", -40.0, -1000.0, 1000.0, 1.0};
    EffectItemNumber y{items, L"Y", 24.0, -1000.0, 1000.0, 1.0};
    EffectItemNumber density{items, L"濃さ", 40.0, 0.0, 100.0, 0.1};
    EffectItemNumber spread{items, L"拡散", 10.0, 0.0, 500.0, 1.0};
    EffectItemColor color{items, L"影色", 0, 0, 0, false, EffectItemType::Color};
    EffectItemCheck separateObject{items, L"影を別オブジェクトで描画", false, true};

private:
    std::shared_ptr<CommonResource> common;
};

}  // namespace Effect
