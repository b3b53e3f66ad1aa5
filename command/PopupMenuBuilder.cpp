/*
 * Fills popup menus from the registered definitions of effects, movements, colours and fonts, and
 * from the preset files of an effect. A builder fetches its list from a service, leaves out hidden
 * definitions, and inserts entries whose actions call the definition or the caller's callback.
 * Some builders sort entries into sub-menus by label path, with a cache that lives for that one
 * call; the others go through insertCategory, which puts the entries of one category straight into
 * the menu. Actions hold definitions as plain pointers, so the definitions must outlive the menu.
 */
#include "command/PopupMenuBuilder.h"

#include <exception>
#include <utility>
#include <vector>

#include "core/MenuDefineBase.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectPresetManager.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemNumber.h"
#include "media/Direct2DService.h"
#include "platform/ui/Menu.h"
#include "project/Object.h"
#include "window/BaseMenu.h"

namespace Menu {

namespace {

Effect::EffectService* effectService()
{
    return System::Singleton<Effect::EffectService>::getInstance();
}

// The registered definition the effect was made from; null when there is none.
Effect::EffectDefine* definitionOf(const Effect::EffectBase& effect)
{
    auto* service = effectService();
    if (service == nullptr) {
        return nullptr;
    }
    // findEffect returns a reference and so cannot report a miss by its result; an exception from
    // it becomes the null that callers test for.
    try {
        return &service->findEffect(effect.name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The object's effect as a counted reference, so that an action keeps it.
std::shared_ptr<Effect::EffectBase> holdEffect(const Edit::Object& object, const Effect::EffectBase* effect)
{
    if (effect == nullptr) {
        return nullptr;
    }
    // Matched by address, not by name, so two effects of the same kind on one object stay
    // distinct. An effect that is not in this object's list gives null.
    for (const auto& held : object.effects.list) {
        if (held.get() == effect) {
            return held;
        }
    }
    return nullptr;
}

// The entry carries the radio check; so does its sub-menu's entry when that
// sub-menu sits directly in the top menu.
void radioCheck(const Window::MenuItem& item, Window::BaseMenu& top, const std::wstring& label,
                SubMenuCache& cache)
{
    // The item arrives const, so the radio style is set through a copy that names the same entry.
    Window::MenuItem copy = item;
    copy.setRadioCheck();
    (void)Platform::Ui::setItemChecked(item.menu, item.commandId, true);
    // Only a label of one part goes on. With an empty label the entry is already in the top menu,
    // and with a label such as "A\B" the entry's sub-menu lies inside "A", where a position in the
    // top menu would not apply.
    if (label.empty() || label.find(L'\\') != std::wstring::npos) {
        return;
    }
    const auto found = cache.find(label);
    if (found == cache.end()) {
        return;
    }
    // A negative position means that the sub-menu is not directly in this menu, so there is
    // nothing to mark.
    const int position = top.getSubMenuPosition(*found->second);
    if (position >= 0) {
        (void)Platform::Ui::setPositionRadio(top.menu, position);
        (void)Platform::Ui::setPositionChecked(top.menu, position, true);
    }
}

// One category of one kind: radio entries straight into the menu.
void insertCategory(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                    const std::vector<Effect::EffectMenuDefine*>& candidates, const Effect::EffectBase& current,
                    const std::shared_ptr<Effect::EffectBase>& reference, bool replace)
{
    // The category is the untranslated label of the current effect's definition, compared with the
    // candidates' untranslated labels. Without a definition it is empty, and only candidates
    // without a label are listed.
    const Effect::EffectDefine* own = definitionOf(current);
    const std::wstring category = own != nullptr ? own->label : std::wstring();
    for (Effect::EffectMenuDefine* define : candidates) {
        if (define->hide != 0 || define->label != category) {
            continue;
        }
        // The action keeps the object and the reference effect alive through counted pointers,
        // because it runs after the caller's own references may be gone.
        Window::MenuItem item = menu.insertItem(define->getDisplayName(), [define, object, reference, replace] {
            define->addToObject(object, reference.get(), replace);
        });
        item.setRadioCheck();
        if (define->isDefineOf(current)) {
            (void)Platform::Ui::setItemChecked(item.menu, item.commandId, true);
        }
    }
}

}  // namespace

std::wstring getMenuLabel(const MenuDefineBase& define)
{
    // An empty label skips translation and stays empty, which getSubMenuByPath takes to mean the
    // menu itself.
    return define.label.empty() ? define.label : Window::translateMenuCaption(define.label);
}

// Walks the path one part at a time and creates what is missing. For "A\B" the first pass looks up
// "A" and creates it in the given menu; the second looks up "A\B" and creates "B" inside "A". A
// later "A\C" then finds "A" in the cache and adds only "C". The returned sub-menu belongs to the
// cache, so the reference is good only as long as the cache is.
Window::BaseMenu& getSubMenuByPath(const std::wstring& label, Window::BaseMenu& menu, SubMenuCache& cache)
{
    if (label.empty()) {
        return menu;
    }
    Window::BaseMenu* parent = &menu;
    std::wstring path;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t slash = label.find(L'\\', begin);
        const std::wstring part = label.substr(begin, slash == std::wstring::npos ? std::wstring::npos : slash - begin);
        // The key is the whole path so far, not the part alone; otherwise "A\C" and "B\C" would
        // share one sub-menu.
        path = begin == 0 ? part : path + L"\\" + part;
        auto found = cache.find(path);
        if (found == cache.end()) {
            found = cache.emplace(path, std::make_unique<Window::BaseMenu>(*parent, part)).first;
        }
        parent = found->second.get();
        if (slash == std::wstring::npos) {
            return *parent;
        }
        begin = slash + 1;
    }
}

void insertObjectAddMenu(Window::BaseMenu& menu, std::int32_t frame, std::int32_t layer, std::uint8_t menuKind)
{
    auto* service = effectService();
    if (service == nullptr) {
        return;
    }
    SubMenuCache cache;
    const bool filterObject = menuKind == Effect::MenuKind::FilterObject;
    for (Effect::EffectMenuDefine* define : service->getEffectMenuList(menuKind, Effect::EffectMedia::Any)) {
        if (define->hide != 0) {
            continue;
        }
        // Frame and layer are copied into the action, so the object is created at the place given
        // when the menu was built.
        getSubMenuByPath(getMenuLabel(*define), menu, cache)
            .insertItem(define->getDisplayName(),
                        [define, frame, layer, filterObject] { define->createObject(layer, frame, filterObject); });
    }
}

void insertEffectChangeMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                            std::uint8_t effectKind, std::uint8_t media, Effect::EffectBase* effect)
{
    auto* service = effectService();
    if (service == nullptr || !object) {
        return;
    }
    const auto& list = object->effects.list;
    std::shared_ptr<Effect::EffectBase> current;
    // The lookup relies on the order of the effect list: an input stands at index 0 and its output
    // at index 1. If the first effect is not an input, or the kind asked for is neither input nor
    // output, current stays null and no entry is checked.
    const bool inputFirst = !list.empty() && list.front()->kind == Effect::EffectKind::Input;
    if (effectKind == Effect::EffectKind::Input && inputFirst) {
        current = list.front();
    } else if (effectKind == Effect::EffectKind::Output && inputFirst && list.size() >= 2) {
        current = list[1];
    }
    // Null when no effect was given or when it is not one of this object's; the actions then pass
    // a null reference to addToObject.
    const std::shared_ptr<Effect::EffectBase> reference = holdEffect(*object, effect);
    SubMenuCache cache;
    for (Effect::EffectMenuDefine* define : service->getEffectMenuList(effectKind, media)) {
        if (define->hide != 0) {
            continue;
        }
        const std::wstring label = getMenuLabel(*define);
        const Window::MenuItem item = getSubMenuByPath(label, menu, cache)
                                          .insertItem(define->getDisplayName(), [define, object, reference] {
                                              define->addToObject(object, reference.get(), false);
                                          });
        if (current && define->isDefineOf(*current)) {
            // Called after the insertion, since the entry and its sub-menu must exist, and the
            // sub-menu must be in the cache, before they can be checked.
            radioCheck(item, menu, label, cache);
        }
    }
}

void insertFilterChangeMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                            Effect::EffectBase& filter)
{
    auto* service = effectService();
    if (service == nullptr || !object) {
        return;
    }
    const auto& list = object->effects.list;
    // The name of the first effect tells a filter object from an ordinary one, and the two take
    // their filters from different menu kinds. The literal must stay equal to the name that effect
    // carries.
    const bool inFilterObject = !list.empty() && std::wstring(list.front()->name) == L"フィルタオブジェクト";
    const std::uint8_t kind = inFilterObject ? Effect::MenuKind::FilterOfFilterObject : Effect::MenuKind::Filter;
    // The filter is both the source of the category and the reference for the change; the final
    // true asks addToObject to replace it instead of adding beside it.
    insertCategory(menu, object, service->getEffectMenuList(kind, filter.media), filter, holdEffect(*object, &filter),
                   true);
}

void insertInputOutputChangeMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                                 Effect::EffectBase& input, Effect::EffectBase* output)
{
    auto* service = effectService();
    if (service == nullptr || !object) {
        return;
    }
    // A copy of the list, so the narrowing below affects this menu alone.
    std::vector<Effect::EffectMenuDefine*> inputs = service->getEffectMenuList(Effect::EffectKind::Input, input.media);
    // An input that no menu offers is not switched from its button; no candidate matches it.
    if (Effect::EffectDefine* own = definitionOf(input); own == nullptr || own->isHiddenFromMenus()) {
        std::erase_if(inputs, [&input](const Effect::EffectMenuDefine* define) { return !define->isDefineOf(input); });
    }
    // Neither call here passes a reference effect or asks for replacement; addToObject gets only
    // the object to work on.
    insertCategory(menu, object, inputs, input, nullptr, false);
    if (output == nullptr) {
        return;
    }
    // The separator divides inputs from outputs, so it is left out when there are no input
    // candidates.
    if (!inputs.empty()) {
        menu.insertSeparator();
    }
    // The list is requested with the input's media, not the output's own, while the category comes
    // from the output.
    insertCategory(menu, object, service->getEffectMenuList(Effect::EffectKind::Output, input.media), *output,
                   nullptr, false);
}

void insertControlChangeMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                             Effect::EffectBase& control)
{
    auto* service = effectService();
    if (service == nullptr || !object) {
        return;
    }
    insertCategory(menu, object, service->getEffectMenuList(Effect::EffectKind::Control, control.media), control,
                   nullptr, false);
}

void insertMovementMenu(Window::BaseMenu& menu, const Effect::EffectItemNumber& track,
                        std::function<void(Effect::MovementDefine&)> callback)
{
    auto* service = effectService();
    if (service == nullptr) {
        return;
    }
    // The callback is moved once into shared storage that all entries point to. Copying it into
    // each action would also copy its captured state, and the entries would no longer act on the
    // same one.
    const auto shared = std::make_shared<std::function<void(Effect::MovementDefine&)>>(std::move(callback));
    SubMenuCache cache;
    for (Effect::MovementDefine* define : service->getMovementList(track.movementListHook)) {
        if (define->hide != 0) {
            continue;
        }
        const std::wstring label = getMenuLabel(*define);
        const Window::MenuItem item =
            getSubMenuByPath(label, menu, cache).insertItem(define->getDisplayName(), [define, shared] {
                // Calling an empty std::function throws, so a caller that passes none gets entries
                // that do nothing.
                if (*shared) {
                    (*shared)(*define);
                }
            });
        // The current mode is recognised by the address of its movement object, not by its name.
        if (define->movement.get() == track.movement) {
            radioCheck(item, menu, label, cache);
        }
    }
}

void insertPresetColorMenu(Window::BaseMenu& menu, std::function<void(Effect::PresetColorDefine&)> callback)
{
    auto* service = effectService();
    if (service == nullptr) {
        return;
    }
    const auto shared = std::make_shared<std::function<void(Effect::PresetColorDefine&)>>(std::move(callback));
    SubMenuCache cache;
    // No current colour is passed in, so unlike the movement and font menus this one checks
    // nothing.
    for (Effect::PresetColorDefine* define : service->paletteManager.getPresetColorList()) {
        if (define->hide != 0) {
            continue;
        }
        getSubMenuByPath(getMenuLabel(*define), menu, cache).insertItem(define->getDisplayName(), [define, shared] {
            if (*shared) {
                (*shared)(*define);
            }
        });
    }
}

void insertFontMenu(Window::BaseMenu& menu, std::function<void(Media::FontDefine&)> callback,
                    const std::wstring& currentFont)
{
    auto* drawing = System::Singleton<Media::Direct2DService>::getInstance();
    if (drawing == nullptr) {
        return;
    }
    const auto shared = std::make_shared<std::function<void(Media::FontDefine&)>>(std::move(callback));
    SubMenuCache cache;
    for (Media::FontDefine* define : drawing->fontManager.getFontDefineList()) {
        if (define->hide != 0) {
            continue;
        }
        const std::wstring label = getMenuLabel(*define);
        const Window::MenuItem item =
            getSubMenuByPath(label, menu, cache).insertItem(define->getDisplayName(), [define, shared] {
                if (*shared) {
                    (*shared)(*define);
                }
            });
        // Exact: a name differing only in case is another font.
        if (define->name == currentFont) {
            radioCheck(item, menu, label, cache);
        }
    }
}

void insertEffectPresetMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                            const std::shared_ptr<Effect::EffectBase>& effect, std::function<void()> createPreset)
{
    // The effect must not be null: its name selects the presets and is read without a test.
    const std::vector<Effect::EffectPresetManager::PresetEntry> presets =
        Effect::EffectPresetManager::getPresetList(effect->name);
    SubMenuCache cache;
    // Sub-menus first, in order of first appearance.
    for (const auto& entry : presets) {
        // The result is ignored; the call only creates the sub-menus. With a preset "x" without a
        // label followed by "y" under "A", this pass creates "A" and the next inserts "x" below
        // it, then puts "y" into "A". In a single pass "x" would stand above "A".
        getSubMenuByPath(entry.label, menu, cache);
    }
    for (const auto& entry : presets) {
        // The path is copied into the action because the preset list is gone once this function
        // returns.
        getSubMenuByPath(entry.label, menu, cache).insertItem(entry.name, [path = entry.path, object, effect] {
            Effect::EffectPresetManager::loadMultiEffectPresetFile(path, object, effect);
        });
    }
    if (!presets.empty()) {
        menu.insertSeparator();
    }
    // This entry is inserted even without presets, so that the first one can be made from here.
    menu.insertItem(Window::translateMenuCaption(L"現在の設定でプリセットを作成"),
                    [create = std::move(createPreset)] {
                        if (create) {
                            create();
                        }
                    });
}

}  // namespace Menu
