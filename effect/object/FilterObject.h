#pragma once

#include "effect/EffectBase.h"

namespace Effect {

// "フィルタオブジェクト": runs the filters after it over the frame and the sound mixed so far.
class FilterObject final : public EffectBase {
public:
    FilterObject();
    ~FilterObject() override;

    // Its filters are added to objects of their own; it never shows in a menu itself.
    void onRegister(EffectDefine& define) override;
    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
