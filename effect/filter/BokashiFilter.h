#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "ぼかし": box blur; other effects use its blur on the registered prototype.
class BokashiFilter final : public EffectBase {
public:
    BokashiFilter();
    ~BokashiFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // Consumes image. Edge mode 0 grows the image by the blur, 1 keeps its size with
    // transparent outside, 2 repeats the edge; other values act as 0. Needs the registered prototype.
    std::unique_ptr<Media::ResourceBuffer> blur(std::unique_ptr<Media::ResourceBuffer>&& image, std::int32_t size,
                                                float aspect, std::int32_t mode);
    // One box pass of the radius per axis; consumes image.
    std::unique_ptr<Media::ResourceBuffer> boxBlur(std::unique_ptr<Media::ResourceBuffer>&& image, std::int32_t radius,
                                                   std::int32_t mode);

    EffectItemNumber range{items, L"範囲", 5.0, 0.0, 1000.0, 1.0};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.01};
    EffectItemNumber lightStrength{items, L"光の強さ", 0.0, 0.0, 60.0, 0.1};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};
};

}  // namespace Effect
