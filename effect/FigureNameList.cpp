#include "effect/FigureNameList.h"

namespace Effect {

EffectItemSelect::SharedList& FigureNameList::get()
{
    // A resource list: no list name, so its names are translated in the effect table.
    static EffectItemSelect::SharedList instance;
    return instance;
}

}  // namespace Effect
