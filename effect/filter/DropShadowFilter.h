#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "ドロップシャドウ": a blurred shadow behind the image.
class DropShadowFilter final : public EffectBase {
public:
    DropShadowFilter();
    ~DropShadowFilter() override;

    std::shared_ptr<EffectBase> create() override;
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
};

}  // namespace Effect
