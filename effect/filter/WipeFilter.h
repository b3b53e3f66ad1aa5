#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "media/resource/TransitionList.h"

namespace Effect {

// "ワイプ": reveals and hides the object through a transition mask.
class WipeFilter final : public EffectBase {
public:
    WipeFilter();
    ~WipeFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // Masks the input in place while it wipes in or out; otherwise it passes through.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber fadeIn{items, L"イン", 0.5, 0.0, 10.0, 0.01};
    EffectItemNumber fadeOut{items, L"アウト", 0.5, 0.0, 10.0, 0.01};
    EffectItemNumber blur{items, L"ぼかし", 2.0, 0.0, 100.0, 1.0};
    EffectItemSelect wipeKind{items, L"ワイプの種類", 0, Resource::TransitionList::getNameList()};
    EffectItemCheck keepAspect{items, L"縦横比固定", true, true};
    EffectItemCheck invertIn{items, L"反転(イン)", false, true};
    EffectItemCheck invertOut{items, L"反転(アウト)", false, true};
};

}  // namespace Effect
