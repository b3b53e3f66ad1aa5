/*
 * Sets up a list-or-file item with the figure names as its list and an SVG dialog filter; the base
 * class supplies all the behaviour.
 */
#include "effect/item/EffectItemFigureSelect.h"

#include "media/resource/FigureList.h"

namespace Effect {

EffectItemFigureSelect::EffectItemFigureSelect(std::vector<EffectItem*>& owner, const std::wstring& name,
                                               const wchar_t* defaultName, std::uint8_t typeCode)
    : EffectItemComboFile(owner, name, defaultName, typeCode, Resource::FigureList::getNameList(), L"SvgFile (*.svg)\0*.svg\0")
{
}

}  // namespace Effect
