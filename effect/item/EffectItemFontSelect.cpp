/*
 * Builds one list of font family names on first use and shares it among the font items. Names
 * already held by FontFamilyList are used as they are; otherwise they come from the Direct2D
 * service and are stored there. The constructor, getFontList and findFontIndex all go through
 * builtFontList, so whichever runs first builds the list.
 */
#include "effect/item/EffectItemFontSelect.h"

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/Direct2DService.h"
#include "effect/item/EffectItemControlHook.h"
#include "effect/FontFamilyList.h"

#include <memory>
#include <utility>

namespace Effect {

namespace {

struct FontList {
    System::SelectList list;
    // Stays 0, the first family, when the default family is not among the names.
    std::int32_t defaultIndex = 0;
};

std::unique_ptr<FontList>& fontList()
{
    // Held by pointer so that resetFontList can drop the list and a null marks it as not built.
    static std::unique_ptr<FontList> instance;
    return instance;
}

const FontList& builtFontList()
{
    auto& built = fontList();
    if (!built) {
        built = std::make_unique<FontList>();
        // The installed families of the font manager, unless a list was given.
        if (FontFamilyList::getNames().empty()) {
            // Without the service the names stay empty, and the empty list is kept for later
            // calls; the service must therefore exist before the first use.
            if (auto* direct2d = System::Singleton<Media::Direct2DService>::getInstance()) {
                std::vector<std::wstring> names;
                for (const Media::FontDefine* define : direct2d->fontManager.getFontDefineListByName()) {
                    names.push_back(define->name);
                }
                FontFamilyList::setNames(std::move(names));
            }
        }
        const std::vector<std::wstring>& families = FontFamilyList::getNames();
        bool found = false;
        for (std::size_t i = 0; i < families.size(); ++i) {
            built->list.insertValue(static_cast<std::int32_t>(i), families[i].c_str());
            // The first match wins; i is both the list value and the position in families.
            if (!found && families[i] == Setting::Metric::defaultFamily) {
                built->defaultIndex = static_cast<std::int32_t>(i);
                found = true;
            }
        }
    }
    return *built;
}

}  // namespace

EffectItemFontSelect::EffectItemFontSelect(std::vector<EffectItem*>& owner, const std::wstring& name,
                                           const wchar_t* defaultFamily)
    : EffectItemSelect(owner, EffectItemType::FontSelect, name, findFontIndex(defaultFamily), getFontList())
{
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemFontSelect::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::FontSelect, block, rows, effect, *this);
}

const System::SelectList& EffectItemFontSelect::getFontList()
{
    return builtFontList().list;
}

std::int32_t EffectItemFontSelect::findFontIndex(const wchar_t* family)
{
    const FontList& built = builtFontList();
    // Tested before findValue, which raises for a name that is not in the list.
    if (family == nullptr || !built.list.containsName(family)) {
        return built.defaultIndex;
    }
    return built.list.findValue(family);
}

void EffectItemFontSelect::resetFontList()
{
    // References taken earlier from getFontList are dangling after this. FontFamilyList keeps its
    // names, so the next build reuses them without asking the font manager.
    fontList().reset();
}

}  // namespace Effect
