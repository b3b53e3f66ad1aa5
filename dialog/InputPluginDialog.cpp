#include "dialog/InputPluginDialog.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <regex>

#include "core/CacheService.h"
#include "core/FileName.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "effect/object/MediaCacheGeneration.h"
#include "platform/ui/Menu.h"
#include "platform/ui/dialog/DialogControl.h"
#include "plugin/InputService.h"
#include "plugin/PluginHooks.h"
#include "project/EditService.h"
#include "project/UpdateSection.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/WaveformCache.h"
#include "window/PopupMenu.h"

namespace Dialog {

namespace {

// The name column, as wide as the reader list's first column.
constexpr int kNameWidth = 300;

std::wstring join(const std::vector<std::wstring>& parts)
{
    std::wstring text;
    for (const auto& part : parts) {
        text += (text.empty() ? L"" : L",") + part;
    }
    return text;
}

// Everything decoded under the old assignment goes, and the maps follow the new one.
void clearDecoded(Plugin::InputService& input)
{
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

InputPluginDialog::ReaderRow::ReaderRow(Plugin::InputPlugin* reader, const std::wstring& name,
                                        const std::wstring& text)
    : DialogItemText(nullptr, text, false), reader(reader), name(name)
{
}

void InputPluginDialog::ReaderRow::create(QWidget* parent, int x, int y, int w, int h)
{
    nameControl = createControl(parent, L"Static", Platform::Ui::kSsCenterImage, name.c_str(), 0, x, y, kNameWidth, h);
    DialogItemText::create(parent, x + kNameWidth + 8, y, std::max(0, w - kNameWidth - 8), h);
}

InputPluginDialog::InputPluginDialog(const std::wstring& title) : title_(title)
{
    this->title = title_.c_str();
}

void InputPluginDialog::moveRow(std::size_t from, std::size_t to)
{
    struct Line {
        Plugin::InputPlugin* reader;
        std::wstring name;
        std::wstring text;
    };
    std::vector<Line> lines;
    for (auto* row : rows_) {
        lines.push_back({row->reader, row->name, Platform::Ui::controlText(row->hwnd)});
    }
    Line moved = std::move(lines[from]);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i]->reader = lines[i].reader;
        rows_[i]->name = lines[i].name;
        Platform::Ui::setControlText(rows_[i]->nameControl, lines[i].name);
        Platform::Ui::setControlText(rows_[i]->hwnd, lines[i].text);
    }
}

void InputPluginDialog::fillRowMenu(Window::PopupMenu& menu, std::size_t line)
{
    if (line >= rows_.size()) {
        return;
    }
    menu.insertItem(L"先頭に移動", [this, line] { moveRow(line, 0); });
    menu.insertItem(L"最後に移動", [this, line] { moveRow(line, rows_.size() - 1); });
    menu.insertSeparator();
    menu.insertItem(L"拡張子を標準に戻す", [this, line] {
        Platform::Ui::setControlText(rows_[line]->hwnd, storedExtensions(*rows_[line]->reader, L""));
    });
    menu.insertSeparator();
    Plugin::InputPlugin* reader = rows_[line]->reader;
    const bool hasSetting = (reader->flags & Plugin::InputPlugin::HasSetting) != 0;
    menu.insertItem(L"プラグインの設定", [reader, hasSetting] {
        if (hasSetting) {
            const auto& owner = Plugin::pluginHooks().getOwnerWindowId;
            reader->showSetting(reinterpret_cast<void*>(std::uintptr_t(owner ? owner() : 0)));
        }
    });
    Platform::Ui::setPositionEnabled(menu.menu, Platform::Ui::itemCount(menu.menu) - 1, hasSetting);
}

std::wstring InputPluginDialog::reduceExtensions(const std::wstring& text)
{
    static const std::wregex allowed(L"[0-9a-zA-Z,_-]");
    return std::regex_replace(text, allowed, L"$&", std::regex_constants::format_no_copy);
}

std::wstring InputPluginDialog::storedExtensions(const Plugin::InputPlugin& reader, const std::wstring& typed)
{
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
    note = L"プラグイン項目の右クリックメニューから設定が出来ます";
    for (const auto& reader : input->getPluginList()) {
        const wchar_t* shown = reader->name.c_str();
        if (auto* translate = System::Singleton<Translate::TranslateService>::getInstance()) {
            shown = translate->translateMenu(shown);
        }
        auto* row = add<ReaderRow>(reader.get(), shown, reduceExtensions(join(reader->getExtensionList())));
        row->messageHook = [this, line = rows_.size()](QWidget*, const Platform::Ui::DialogMessage& message) {
            if (message.message != Platform::Ui::kWmContextMenu) {
                return false;
            }
            Window::PopupMenu menu;
            fillRowMenu(menu, line);
            menu.show();
            return true;
        };
        rows_.push_back(row);
    }
    if (!create(kNameWidth + 400)) {
        return false;
    }
    // The line order is the priority order.
    std::int32_t priority = 0;
    for (const auto* row : rows_) {
        row->reader->priority = priority++;
        row->reader->setExtensionList(storedExtensions(*row->reader, row->text));
    }
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (edit == nullptr) {
        clearDecoded(*input);
        return true;
    }
    // Stops playback and holds every render off while the caches empty.
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.markEffectsChanged();
    section.objectChanged = true;
    clearDecoded(*input);
    return true;
}

}  // namespace Dialog
