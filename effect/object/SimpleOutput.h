#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemGroupLabel.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/object/OutputShaderEffect.h"

namespace Effect {

// "基本出力": draws at whole-pixel positions, without rotation, depth or handles.
class SimpleOutput final : public EffectBase, public OutputShaderEffect {
public:
    SimpleOutput();
    ~SimpleOutput() override;

    std::shared_ptr<EffectBase> create() override;
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;
    // Copies pixel for pixel when only whole-pixel movement is asked for; else draws a
    // quad placed on the screen, neither by a camera nor by a group.
    void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer& target,
                     std::unique_ptr<Media::ResourceBuffer>&& image) override;

    // Whether outputVideo copies pixel for pixel with the context's view as it stands.
    bool isPixelExact(const Render::RenderVideoTargetObject& context) const;

    EffectItemGroupLabel drawLabel{items, L"描画"};
    EffectItemNumber x{items, L"X", 0.0, -10000.0, 10000.0, 1.0};
    EffectItemNumber y{items, L"Y", 0.0, -10000.0, 10000.0, 1.0};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber zoom{items, L"拡大率", 100.0, 0.0, 10000.0, 0.001};
    EffectItemNumber alpha{items, L"透明度", 0.0, 0.0, 100.0, 0.01};
    EffectItemSelect blend{items, L"合成モード", 0, getBlendList()};
};

}  // namespace Effect
