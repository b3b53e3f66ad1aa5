#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "core/RGB8.h"

namespace Effect {

class EffectItemColor;

// "拡張色設定": supplies the colours of the colour items of the effect before it in the chain.
class ExpandedColorFilter final : public EffectBase {
public:
    ExpandedColorFilter();
    ~ExpandedColorFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // Passes the image through: the colour items before it read its colour.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // R, G and B at the context's time, rounded halves away from zero and clamped to 0..255.
    Media::RGB8 getColor(const Render::RenderVideoTargetObject& context) const;
    // The colour of an item of an effect of the context's object: the n-th colour item of an
    // effect takes the n-th of the run of "拡張色設定" directly behind it (behind its output
    // effect for an input), else its own colour.
    static Media::RGB8 resolveColor(const Render::RenderVideoTargetObject& context, const EffectItemColor& item);

    EffectItemNumber red{items, L"R", 255.0, 0.0, 255.0, 1.0};
    EffectItemNumber green{items, L"G", 255.0, 0.0, 255.0, 1.0};
    EffectItemNumber blue{items, L"B", 255.0, 0.0, 255.0, 1.0};
    EffectItemNumberGroup color{items, L"Group", {&red, &green, &blue}};
};

}  // namespace Effect
