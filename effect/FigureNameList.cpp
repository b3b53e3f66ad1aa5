#include "effect/FigureNameList.h"

namespace Effect {

EffectItemSelect::SharedList& FigureNameList::get()
{
    static const std::shared_ptr<EffectItemSelect::SharedList> instance = EffectItemSelect::SharedList::create(L"");
    return *instance;
}

}  // namespace Effect
