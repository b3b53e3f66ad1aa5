#include "effect/item/EffectItemFigureSelect.h"

#include "effect/FigureNameList.h"

namespace Effect {

EffectItemFigureSelect::EffectItemFigureSelect(std::vector<EffectItem*>& owner, const std::wstring& name,
                                               const wchar_t* defaultName, std::uint8_t typeCode)
    : EffectItemComboFile(owner, name, defaultName, typeCode, FigureNameList::get(), L"SvgFile (*.svg)\0*.svg\0")
{
}

}  // namespace Effect
