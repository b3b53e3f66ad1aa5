/*
 * Declares a video filter with a separate amount for the top, bottom, left and right of the image,
 * plus a check for the fill. The amounts start at 0 and stop at 4000, so a fresh instance asks for
 * no border.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "領域拡張": adds transparent or repeated borders around the image.
class BasicExpand final : public EffectBase {
public:
    BasicExpand();
    ~BasicExpand() override;

    std::shared_ptr<EffectBase> create() override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber top{items, L"上", 0.0, 0.0, 4000.0, 1.0};
    EffectItemNumber bottom{items, L"下", 0.0, 0.0, 4000.0, 1.0};
    EffectItemNumber left{items, L"左", 0.0, 0.0, 4000.0, 1.0};
    EffectItemNumber right{items, L"右", 0.0, 0.0, 4000.0, 1.0};
    EffectItemCheck fill{items, L"塗りつぶし", false, true};
};

}  // namespace Effect
