#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemLayerRange.h"

#include <memory>

namespace Effect {

// "画像合成(オブジェクト)": draws the objects of the following layers into an image of its own.
class ObjectComposite final : public EffectBase {
public:
    ObjectComposite();
    ~ObjectComposite() override;

    EffectItemLayerRange& getLayerRange() override;
    std::shared_ptr<EffectBase> create() override;

    // The picture the objects of the range are drawn into. Until the composite
    // input is built it is a transparent picture of the frame's size, made once.
    Media::ResourceBuffer& getCompositeBuffer(Render::RenderVideoTargetObject& context);

    // 0 means every following layer.
    EffectItemLayerRange layerRange{items, L"対象レイヤー数", 0, 0, 1000, true};

private:
    std::unique_ptr<Media::ResourceBuffer> compositeBuffer;
};

}  // namespace Effect
