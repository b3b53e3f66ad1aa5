/*
 * Builds a single list of wipe names on the first call and hands that same list to every caller.
 */
#include "effect/TransitionNameList.h"

namespace Effect {

EffectItemSelect::SharedList& TransitionNameList::get()
{
    static const std::shared_ptr<EffectItemSelect::SharedList> instance = [] {
        auto list = EffectItemSelect::SharedList::create(L"");
        const wchar_t* const builtins[] = {L"ワイプ(円)",   L"ワイプ(四角)", L"ワイプ(時計)", L"ワイプ(横)",
                                           L"ワイプ(縦)",   L"ワイプ(星型)", L"ワイプ(ハート)"};
        // Values follow array order from 0 to 6, so a name inserted midway shifts those after it.
        std::int32_t value = 0;
        for (const wchar_t* name : builtins) {
            list->addItem(value++, name);
        }
        return list;
    }();
    return *instance;
}

}  // namespace Effect
