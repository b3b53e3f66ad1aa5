/*
 * Declares a filter that turns a picture into a burst of light and combines the two. filterVideo
 * tints and dims a copy where needed, blurs it radially about x and y, and shifts the placement's
 * centre to suit.
 */
#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"

namespace Effect {

// "閃光": rays of light from a point behind or in front of the image.
class FlashFilter final : public EffectBase {
public:
    FlashFilter();
    ~FlashFilter() override;

    std::shared_ptr<EffectBase> create() override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    static const System::SelectList& compositeModeList();

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 100.0, 0.1};
    EffectItemNumber x{items, L"X", 0.0, -2000.0, 2000.0, 0.1};
    EffectItemNumber y{items, L"Y", 0.0, -2000.0, 2000.0, 0.1};
    // Any value other than 0 and 1 returns the burst alone.
    EffectItemSelect compositeMode{items, L"合成モード", 0, compositeModeList()};
    EffectItemColor lightColor{items, L"光色", 0, 0, 0, true, EffectItemType::ColorOptional};
    // Drawing a frame buffer counts as fixed whatever this holds.
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};
};

}  // namespace Effect
