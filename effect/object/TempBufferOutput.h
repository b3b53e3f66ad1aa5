#pragma once

#include "effect/EffectBase.h"

namespace Effect {

// "仮想バッファ出力": puts the object's picture into the render's "tempbuffer" instead of the frame.
class TempBufferOutput final : public EffectBase {
public:
    TempBufferOutput();
    ~TempBufferOutput() override;

    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
