#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "リサイズ": resamples the image to a new size.
class ResizeFilter final : public EffectBase {
public:
    ResizeFilter();
    ~ResizeFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // The input itself at scale 1 on both axes; no image when a side would fall below one pixel.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber scale{items, L"拡大率", 100.0, 0.0, 10000.0, 0.001};
    EffectItemNumber x{items, L"X", 100.0, 0.0, 10000.0, 0.001};
    EffectItemNumber y{items, L"Y", 100.0, 0.0, 10000.0, 0.001};
    EffectItemCheck noInterpolation{items, L"補間なし", false, true};
    EffectItemCheck pixelSize{items, L"ピクセル数でサイズ指定", false, true};
};

}  // namespace Effect
