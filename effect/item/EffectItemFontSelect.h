#pragma once

#include "effect/item/EffectItemSelect.h"

namespace Effect {

// Font family; the value is an index in the installed families and the
// family name is written.
class EffectItemFontSelect : public EffectItemSelect {
public:
    // A null or unknown default name gives the default family of the style settings.
    EffectItemFontSelect(std::vector<EffectItem*>& owner, const std::wstring& name, const wchar_t* defaultFamily);

    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    // Built on first use and kept for the life of the process.
    static const System::SelectList& getFontList();
    static std::int32_t findFontIndex(const wchar_t* family);
    // Test only: the next getFontList builds the list again.
    static void resetFontList();
};

}  // namespace Effect
