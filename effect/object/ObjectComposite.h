#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemLayerRange.h"

namespace Effect {

// "画像合成(オブジェクト)": draws the objects of the following layers into an image of its own.
class ObjectComposite final : public EffectBase {
public:
    ObjectComposite();
    ~ObjectComposite() override;

    EffectItemLayerRange& getLayerRange() override;
    std::shared_ptr<EffectBase> create() override;

    // 0 means every following layer.
    EffectItemLayerRange layerRange{items, L"対象レイヤー数", 0, 0, 1000, true};
};

}  // namespace Effect
