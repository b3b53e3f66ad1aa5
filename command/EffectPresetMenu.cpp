/*
 * Shows the preset menu of one effect and runs the dialog that saves a new preset. The menu's
 * creation entry calls createPreset, which collects the known presets, labels and targets, repeats
 * the dialog until a usable name is confirmed or the user cancels, then writes the file and clears
 * the ini file cache.
 */
#include "command/EffectPresetMenu.h"

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "command/PopupMenuBuilder.h"
#include "core/CacheService.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "dialog/EffectPresetDialog.h"
#include "dialog/ErrorBox.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectPresetManager.h"
#include "platform/os/PosixFile.h"
#include "project/Object.h"
#include "render/IniFileCache.h"
#include "window/PopupMenu.h"

namespace Menu {

namespace {

std::wstring effectDisplayName(const Edit::Object& object, const Effect::EffectBase& effect)
{
    try {
        return object.effects.findDefine(effect).getDisplayName();
    } catch (const std::exception&) {
        return effect.name;
    }
}

// The error_code overload does not throw on a failed check; it returns false, so createPreset then
// goes on without asking about a replacement.
bool fileExists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::exists(Platform::Os::toFileSystemPath(path), error);
}

}  // namespace

void showPresetMenu(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                    bool scopeAll)
{
    Window::PopupMenu menu;
    // The callback holds both shared pointers by value, which keeps the object and effect alive
    // while the entry exists.
    insertEffectPresetMenu(menu, object, effect, [object, effect, scopeAll] { createPreset(object, effect, scopeAll); });
    menu.show();
}

void createPreset(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                  bool scopeAll)
{
    using Manager = Effect::EffectPresetManager;
    // These live outside the loop because every pass constructs a new dialog.
    std::wstring name;
    std::wstring label;
    std::vector<Dialog::EffectPresetDialog::Preset> presets;
    for (const auto& entry : Manager::getPresetList(effect->name)) {
        presets.push_back({entry.name, entry.label});
    }
    const std::vector<std::wstring> labels = Manager::getPresetLabelList(effect->name);
    Effect::EffectPresetTargetList targets = Manager::getTargetList(*object, *effect);
    const std::wstring shownName = effectDisplayName(*object, *effect);
    std::wstring path;
    for (;;) {
        Dialog::EffectPresetDialog dialog(shownName);
        if (!dialog.show(name, label, scopeAll, targets, presets, labels)) {
            // Cancelling drops the preset but still stores the exclusions chosen in the targets.
            Manager::savePresetExclude(targets);
            return;
        }
        path = Manager::getPresetPath(effect->name, name, label);
        // The question comes up only for an existing file; answering no starts another pass.
        if (!fileExists(path) || Dialog::showConfirm(L"同名のプリセットが存在しています\n変更しますか？", false)) {
            break;
        }
    }
    Manager::savePresetExclude(targets);
    // A failed save is logged and reported, and the cache is cleared all the same.
    try {
        Manager::saveEffectPresetFile(path, *object, *effect, scopeAll, targets);
    } catch (const std::exception& error) {
        System::Log::warn("Effect::EffectPresetManager::createPreset", "%s", error.what());
        Dialog::showError(L"プリセットの保存に失敗しました");
    }
    // Readers of preset files must see the new one.
    if (auto* caches = System::Singleton<Cache::CacheService>::getInstance()) {
        if (Cache::IniFileCache* files = caches->getIniFileCache()) {
            files->clear();
        }
    }
}

}  // namespace Menu
