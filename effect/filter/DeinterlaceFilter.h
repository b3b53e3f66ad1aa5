#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemSelect.h"

namespace Effect {

// "インターレース解除": rebuilds the rows of one field.
class DeinterlaceFilter final : public EffectBase {
public:
    DeinterlaceFilter();
    ~DeinterlaceFilter() override;

    std::shared_ptr<EffectBase> create() override;

    static const System::SelectList& methodList();

    EffectItemSelect method{items, L"解除方法", 0, methodList()};
};

}  // namespace Effect
