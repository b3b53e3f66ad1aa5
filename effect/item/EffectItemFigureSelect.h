#pragma once

#include "effect/item/EffectItemComboFile.h"

namespace Effect {

// Figure of the built-in effects (code 15) or of script effects (19): an
// entry of the figure list or an SVG file.
class EffectItemFigureSelect : public EffectItemComboFile {
public:
    EffectItemFigureSelect(std::vector<EffectItem*>& owner, const std::wstring& name, const wchar_t* defaultName,
                           std::uint8_t typeCode = EffectItemType::FigureSelect);
};

}  // namespace Effect
