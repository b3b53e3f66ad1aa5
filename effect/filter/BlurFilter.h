#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "放射ブラー": radial blur towards a centre; flash and scene changes share it.
class BlurFilter final : public EffectBase {
public:
    BlurFilter();
    ~BlurFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // Reads image without consuming it; moves the placement centre when the image grows.
    std::unique_ptr<Media::ResourceBuffer> radialBlur(const Media::ResourceBuffer& image, float& centerX,
                                                      float& centerY, float range, float x, float y, bool fixed);

    EffectItemNumber range{items, L"範囲", 20.0, 0.0, 80.0, 0.01};
    EffectItemNumber x{items, L"X", 0.0, -2000.0, 2000.0, 0.1};
    EffectItemNumber y{items, L"Y", 0.0, -2000.0, 2000.0, 0.1};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};
};

}  // namespace Effect
