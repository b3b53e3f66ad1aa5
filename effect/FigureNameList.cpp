#include "effect/FigureNameList.h"

namespace Effect {

EffectItemSelect::SharedList& FigureNameList::get()
{
    // A resource list: no list name, so its names are translated in the effect table.
    static EffectItemSelect::SharedList instance;
    // The built-in figures; the SVG files of "%Figure%" follow them once the resource service lists them.
    static const bool filled = [] {
        const wchar_t* const names[] = {L"背景", L"円", L"四角形", L"三角形", L"五角形", L"六角形", L"星型", L"ハート"};
        for (std::int32_t i = 0; i < 8; ++i) {
            instance.addItem(i, names[i]);
        }
        return true;
    }();
    static_cast<void>(filled);
    return instance;
}

}  // namespace Effect
