#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "core/ColorF.h"

namespace Effect {

// "クロマキー": makes a range of hues transparent.
class ChromaKeyFilter final : public EffectBase {
public:
    ChromaKeyFilter();
    ~ChromaKeyFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // Reads source without consuming it. Needs the registered prototype.
    std::unique_ptr<Media::ResourceBuffer> createKeyMap(const Media::ResourceBuffer& source, const Media::ColorF& key,
                                                        float hueRange, float saturationRange, std::int32_t border,
                                                        bool colorCorrect, bool transparencyCorrect);

    EffectItemNumber hueRange{items, L"色相範囲", 16.0, 0.0, 256.0, 1.0};
    EffectItemNumber saturationRange{items, L"彩度範囲", 96.0, 0.0, 256.0, 1.0};
    EffectItemNumber border{items, L"境界補正", 1.0, 0.0, 8.0, 1.0};
    EffectItemColor keyColor{items, L"基準色", 0, 0, 0, true, EffectItemType::ColorOptional};
    EffectItemCheck colorCorrect{items, L"色彩補正", false, true};
    EffectItemCheck transparencyCorrect{items, L"透過補正", false, true};
};

}  // namespace Effect
