#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"

namespace Effect {

// "反転": flips the image or inverts its luminance, hue or alpha.
class BasicInvert final : public EffectBase {
public:
    BasicInvert();
    ~BasicInvert() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemCheck flipVertical{items, L"上下反転", false, true};
    EffectItemCheck flipHorizontal{items, L"左右反転", false, true};
    EffectItemCheck invertLuminance{items, L"輝度反転", false, true};
    EffectItemCheck invertHue{items, L"色相反転", false, true};
    EffectItemCheck invertAlpha{items, L"透明度反転", false, true};
};

}  // namespace Effect
