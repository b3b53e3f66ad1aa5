/*
 * Edits which input reader handles which extensions, and in what order. `show` makes one row per
 * reader, and edits and resets change only the row's own text until the form is accepted. Then the
 * row order becomes the priorities, each reader gets its extension list, and `clearDecoded`
 * empties the caches and rebuilds the extension maps. That order matters, since the maps have to
 * be built from the new assignment. Typed lists go through `storedExtensions`, so a row already
 * shows the text that will be stored.
 */
#include "dialog/InputPluginDialog.h"

#include <cstdint>
#include <cwctype>
#include <memory>
#include <regex>
#include <vector>

#include "core/CacheService.h"
#include "core/FileName.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "dialog/DialogItemText.h"
#include "effect/object/MediaCacheGeneration.h"
#include "platform/ui/Menu.h"
#include "platform/ui/NativeWindow.h"
#include "platform/ui/dialog/DialogControl.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/UpdateSection.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/WaveformCache.h"

namespace Dialog {

namespace {

// The virtual key of Return.
constexpr int kReturnKey = 13;

// A comma goes in only once there is text before it: "avi" and "mp4" give "avi,mp4".
std::wstring join(const std::vector<std::wstring>& parts)
{
    std::wstring text;
    for (const auto& part : parts) {
        text += (text.empty() ? L"" : L",") + part;
    }
    return text;
}

bool hasSetting(const Plugin::InputPlugin& reader)
{
    return (reader.flags & Plugin::InputPlugin::HasSetting) != 0;
}

// Everything decoded under the old assignment goes, and the maps follow the new one.
void clearDecoded(Plugin::InputService& input)
{
    // Each cache is looked up separately, so a missing one does not keep the others from being
    // emptied.
    if (auto* caches = System::Singleton<Cache::CacheService>::getInstance()) {
        if (auto* cache = caches->getWaveformCache()) {
            cache->clear();
        }
        if (auto* cache = caches->getImageCache()) {
            cache->clear();
        }
        if (auto* cache = caches->getAudioCache()) {
            cache->clear();
        }
    }
    input.clearInputFileCache();
    // Media objects ask the readers for their files again.
    Effect::MediaCacheGeneration::advance();
    input.updateExtTypeList();
}

}  // namespace

InputPluginDialog::InputPluginItem::InputPluginItem(Plugin::InputPlugin& reader, std::wstring name_)
    : name(std::move(name_)), extensions(reduceExtensions(join(reader.getExtensionList()))), plugin(&reader)
{
}

std::wstring InputPluginDialog::InputPluginItem::getText(int column)
{
    switch (column) {
    case 0: return name;
    case 1: return extensions;
    default: return {};
    }
}

void InputPluginDialog::InputPluginItem::beginEdit(int column, DialogItem& editor)
{
    // Only column 1 is given an editor in `show`, and it is a `DialogItemText`, so the cast holds
    // for that column alone.
    if (column == 1) {
        static_cast<DialogItemText&>(editor).text = extensions;
    }
}

void InputPluginDialog::InputPluginItem::endEdit(int column, DialogItem& editor)
{
    if (column == 1) {
        extensions = storedExtensions(*plugin, static_cast<DialogItemText&>(editor).text);
    }
}

// Takes the path of an empty entry, which `storedExtensions` answers with the reader's defaults.
void InputPluginDialog::InputPluginItem::restoreDefaults()
{
    extensions = storedExtensions(*plugin, L"");
}

InputPluginDialog::InputPluginDialog(const std::wstring& title) : title_(title)
{
    this->title = title_.c_str();
}

void InputPluginDialog::fillContextMenu(ListView& list)
{
    ListView* view = &list;
    // Looks the row up when a menu entry runs, not when the menu is built; null when there is no
    // matching row.
    const auto target = [view] { return dynamic_cast<InputPluginItem*>(view->contextRow); };
    ::Window::PopupMenu& menu = list.contextMenu;
    list.insertMoveToEndsItems();
    menu.insertSeparator();
    menu.insertItem(L"拡張子を標準に戻す", [view, target] {
        if (InputPluginItem* row = target()) {
            row->restoreDefaults();
            view->update();
        }
    });
    menu.insertSeparator();
    const std::int32_t setting = menu.insertItem(L"プラグインの設定", [view, target] {
        InputPluginItem* row = target();
        if (row == nullptr || !hasSetting(*row->plugin)) {
            return;
        }
        // The reader's own dialog belongs to this one, not to the main window.
        const std::uint64_t owner = view->hwnd != nullptr ? Platform::Ui::dialogWindowId(view->hwnd) : 0;
        row->plugin->showSetting(reinterpret_cast<void*>(std::uintptr_t(owner)));
    }).commandId;
    // Enables the settings entry only for a reader that has settings; the handler above checks the
    // same again.
    list.contextMenuHook = [view, target, setting] {
        const InputPluginItem* row = target();
        Platform::Ui::setItemEnabled(view->contextMenu.menu, setting, row != nullptr && hasSetting(*row->plugin));
    };
}

std::wstring InputPluginDialog::reduceExtensions(const std::wstring& text)
{
    static const std::wregex allowed(L"[0-9a-zA-Z,_-]");
    // `format_no_copy` drops whatever does not match and `$&` keeps each match, so "*.AVI, .mp4"
    // becomes "AVI,mp4".
    return std::regex_replace(text, allowed, L"$&", std::regex_constants::format_no_copy);
}

std::wstring InputPluginDialog::storedExtensions(const Plugin::InputPlugin& reader, const std::wstring& typed)
{
    // Reduced first, then lowered: "*.AVI, .mp4" is stored as "avi,mp4".
    std::wstring text = reduceExtensions(typed);
    for (auto& c : text) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    if (text.empty()) {
        // Spaces, dots and asterisks alone ask for the defaults back.
        return reduceExtensions(join(System::FileName::getFilterExtensions(reader.fileFilter.c_str())));
    }
    return text;
}

bool InputPluginDialog::show()
{
    auto* input = System::Singleton<Plugin::InputService>::getInstance();
    if (input == nullptr) {
        return false;
    }
    auto* caches = System::Singleton<Cache::CacheService>::getInstance();
    // A running waveform build stops early instead of holding the dialog back.
    if (caches != nullptr && caches->getWaveformCache() != nullptr) {
        caches->getWaveformCache()->cancelAndWait();
    }
    ListView* list = add<ListView>(400, true, true);
    list->addColumn(L"プラグイン(優先順位)", 300);
    auto editor = std::make_unique<DialogItemText>(nullptr, L"", false);
    editor->messageHook = [list](QWidget*, const Platform::Ui::DialogMessage& message) {
        if (message.message == Platform::Ui::kWmKeyUp && message.key == kReturnKey) {
            list->endEdit();
        }
        return false;
    };
    list->addColumn(L"拡張子", 400, std::move(editor));
    note = L"プラグイン項目の右クリックメニューから設定が出来ます";
    const auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    for (const auto& reader : input->getPluginList()) {
        const std::wstring shown =
            translate != nullptr ? std::wstring(translate->translateMenu(reader->name.c_str())) : reader->name;
        // The translated name is for display only; the row reaches its reader through the pointer.
        list->rows.push_back(std::make_unique<InputPluginItem>(*reader, shown));
    }
    fillContextMenu(*list);
    // Set only while the form runs and cleared before the result is looked at, so `getListView`
    // gives null after a cancel too.
    list_ = list;
    const bool accepted = create(700);
    list_ = nullptr;
    if (!accepted) {
        return false;
    }
    // The line order is the priority order.
    std::int32_t priority = 0;
    for (InputPluginItem* row : list->getItemViewList()) {
        // Numbered from 0 without gaps, so three rows get 0, 1 and 2 from the top.
        row->plugin->priority = priority++;
        row->plugin->setExtensionList(row->extensions);
    }
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    // Without the edit service there is no section to open, but the caches still have to go.
    if (edit == nullptr) {
        clearDecoded(*input);
        return true;
    }
    // Stops playback and holds every render off while the caches empty.
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.markEffectsChanged();
    section.objectChanged = true;
    // Runs while the section is still open; it ends when `show` returns.
    clearDecoded(*input);
    return true;
}

}  // namespace Dialog
