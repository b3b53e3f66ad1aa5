#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "方向ブラー": blur along one direction.
class BlurDirectionFilter final : public EffectBase {
public:
    BlurDirectionFilter();
    ~BlurDirectionFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // Reads image without consuming it.
    std::unique_ptr<Media::ResourceBuffer> directionBlur(const Media::ResourceBuffer& image, float range, float angle,
                                                         float stepRatio, bool fixed);

    EffectItemNumber range{items, L"範囲", 20.0, 0.0, 1000.0, 1.0};
    EffectItemNumber angle{items, L"角度", 50.0, -3600.0, 3600.0, 0.01};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};
};

}  // namespace Effect
