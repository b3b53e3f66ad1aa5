#pragma once

#include "effect/EffectBase.h"

namespace Effect {

// "オフスクリーン描画": draws the placed object into a frame-sized image, so later filters work in frame coordinates.
class TempDraw final : public EffectBase {
public:
    TempDraw();
    ~TempDraw() override;

    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
