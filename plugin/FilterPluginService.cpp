/*
 * Loads filter plug-ins, from *.vnf2 modules or from tables handed over by other code, and turns
 * their C tables into host-side data. registerPlugin builds a FilterPlugin, whose constructor has
 * initializeFilterPlugin copy the table and derive kind and media. Item records wait until
 * getItems is first called; it reads them through readItem and keeps the result. Reads of plug-in
 * memory run inside guardedCall. A failed registration becomes a message and a null pointer
 * instead of an exception.
 */
#include "plugin/FilterPluginService.h"

#include <cstring>
#include <exception>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemData.h"
#include "effect/item/EffectItemSelect.h"
#include "plugin/ModuleInfoRows.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHandleList.h"
#include "plugin/PluginLibrary.h"

namespace Plugin {

namespace {

constexpr const char* kEffectPlace = "Plugin::FilterPluginEffect::FilterPluginEffect";

// Compares the characters, not the pointers. Neither argument may be null, which is why readItem
// swaps a null type for an empty string first.
bool isWord(const char16_t* text, const char16_t* word)
{
    return std::u16string_view(text) == std::u16string_view(word);
}

// Reads one record; runs inside the guard, since the record lies in the module's memory.
// False for a kind word the host does not know, which is left in `word`.
bool readItem(void* record, FilterPluginItem& item, const std::wstring& pluginName, std::wstring& word)
{
    // The kind is not known yet, so the record is first viewed as a separator; this relies on type
    // and name lying at the same place in each record struct.
    const auto* head = static_cast<const FILTER_ITEM_SEPARATOR*>(record);
    const char16_t* type = head->type != nullptr ? head->type : u"";
    item.record = record;
    // Set before the kind is tested, so that getItems can name the item whose type word is
    // unknown.
    item.name = utf16ToWide(head->name);
    using Kind = FilterPluginItem::Kind;
    if (isWord(type, u"track")) {
        const auto* r = static_cast<const FILTER_ITEM_TRACK*>(record);
        item.kind = Kind::Track;
        item.track[0] = r->value;
        item.track[1] = r->s;
        item.track[2] = r->e;
        item.track[3] = r->step;
    } else if (isWord(type, u"check") || isWord(type, u"group")) {
        item.kind = isWord(type, u"check") ? Kind::Check : Kind::Group;
        item.check = static_cast<const FILTER_ITEM_CHECK*>(record)->value;
    } else if (isWord(type, u"color")) {
        item.kind = Kind::Color;
        item.integer = static_cast<const FILTER_ITEM_COLOR*>(record)->value;
    } else if (isWord(type, u"select")) {
        const auto* r = static_cast<const FILTER_ITEM_SELECT*>(record);
        item.kind = Kind::Select;
        item.integer = r->value;
        auto list = Effect::EffectItemSelect::SharedList::create(pluginName);
        // The module's list ends at an entry with a null name. A null list leaves the SharedList
        // empty.
        for (const FILTER_ITEM_SELECT_ITEM* entry = r->list; entry != nullptr && entry->name != nullptr; ++entry) {
            list->addItem(entry->value, utf16ToWide(entry->name));
        }
        item.list = list;
    } else if (isWord(type, u"text") || isWord(type, u"string") || isWord(type, u"folder")) {
        item.kind = isWord(type, u"text") ? Kind::Text : isWord(type, u"string") ? Kind::String : Kind::Folder;
        item.text = utf16ToWide(static_cast<const FILTER_ITEM_TEXT*>(record)->value);
    } else if (isWord(type, u"file")) {
        const auto* r = static_cast<const FILTER_ITEM_FILE*>(record);
        item.kind = Kind::File;
        item.text = utf16ToWide(r->value);
        item.fileFilter = utf16FilterToWide(r->filefilter);
    } else if (isWord(type, u"data")) {
        const auto* r = static_cast<const FILTER_ITEM_DATA*>(record);
        item.kind = Kind::Data;
        // The size is checked before any byte behind the pointer is read.
        if (r->size < 0 || std::size_t(r->size) > Effect::EffectItemData::maximumSize) {
            throw System::makeException(kEffectPlace, "invalid data size");
        }
        // A null pointer still yields a buffer of the stated size: size 16 gives 16 zero bytes,
        // size 0 an empty vector.
        if (r->value != nullptr) {
            const auto* bytes = static_cast<const std::uint8_t*>(r->value);
            item.data.assign(bytes, bytes + r->size);
        } else {
            item.data.assign(std::size_t(r->size), 0);
        }
    } else if (isWord(type, u"separator")) {
        item.kind = Kind::Separator;
    } else if (isWord(type, u"button")) {
        item.kind = Kind::Button;
    } else {
        word = utf16ToWide(type);
        return false;
    }
    return true;
}

}  // namespace

FilterPlugin::FilterPlugin() = default;

FilterPlugin::FilterPlugin(const std::wstring& path)
{
    library_ = std::make_unique<PluginLibrary>(path, "GetFilterPluginTable", "Plugin::FilterPlugin::FilterPlugin",
                                               "Plugin::FilterPlugin::~FilterPlugin");
    // Set before the table is read, so that a fault in initializeFilterPlugin names the module's
    // path; the table constructor leaves it empty and falls back to the plug-in's name.
    faultLabel = path;
    initializeFilterPlugin(library_->fetchTable<FILTER_PLUGIN_TABLE>("(FILTER_PLUGIN_TABLE* (*)())proc"));
}

// No library_ is held here, so whoever hands over the table must keep its item records alive as
// long as this object may read them.
FilterPlugin::FilterPlugin(const FILTER_PLUGIN_TABLE* table)
{
    initializeFilterPlugin(table);
}

// Defined here because PluginLibrary is only declared in the header, and unique_ptr needs the full
// type to delete it.
FilterPlugin::~FilterPlugin() = default;

void FilterPlugin::initializeFilterPlugin(const FILTER_PLUGIN_TABLE* source)
{
    static constexpr const char* kPlace = "Plugin::FilterPlugin::initializeFilterPlugin";
    if (source == nullptr) {
        throw System::makeException(kPlace, "filter plugin table is null.");
    }
    System::guardedCall(
        [&] {
            // Only the struct itself is copied; table.items still points into the plug-in's memory
            // and is followed later by getItems.
            std::memcpy(&table, source, sizeof(table));
            name = utf16ToWide(table.name);
            label = utf16ToWide(table.label);
            information = utf16ToWide(table.information);
        },
        "memcpy", kPlace, faultLabel.empty() ? nullptr : faultLabel.c_str());
    hasTable = true;
    if (faultLabel.empty()) {
        faultLabel = name;
    }
    kind = (table.flag & FILTER_PLUGIN_FLAG_INPUT) != 0 ? Effect::EffectKind::Input : Effect::EffectKind::Filter;
    // Keeps just the video and audio bits. A table with neither gives 0 and is refused; one with
    // both keeps both.
    media = static_cast<std::uint8_t>(table.flag & (FILTER_PLUGIN_FLAG_VIDEO | FILTER_PLUGIN_FLAG_AUDIO));
    if (media == 0) {
        throw System::makeFormattedException(kPlace, "invalid filter plugin flag", L"Plugin: %s", faultLabel.c_str());
    }
    // An input-kind plug-in gets false even when its table carries the filter-object flag.
    filterObject = kind == Effect::EffectKind::Filter && (table.flag & FILTER_PLUGIN_FLAG_FILTER) != 0;
}

// The first successful call reads the records under itemsMutex_; later ones return the kept list.
// Reading goes into a local vector that replaces items_ only at the end, so a failure midway
// leaves items_ empty and the next call starts over.
const std::vector<FilterPluginItem>& FilterPlugin::getItems()
{
    std::lock_guard lock(itemsMutex_);
    if (itemsRead_ || !hasTable) {
        return items_;
    }
    std::vector<FilterPluginItem> read;
    bool known = true;
    std::wstring unknownName;
    std::wstring unknownWord;
    void** records = table.items;
    System::guardedCall(
        [&] {
            // The record list ends at a null pointer, and a null list counts as no items. The loop
            // also stops at the first unknown type word, whose exception is raised after the
            // guard.
            for (void** entry = records; entry != nullptr && *entry != nullptr && known; ++entry) {
                FilterPluginItem item;
                known = readItem(*entry, item, name, unknownWord);
                if (known) {
                    read.push_back(std::move(item));
                } else {
                    unknownName = std::move(item.name);
                }
            }
        },
        "items", kEffectPlace, faultLabel.c_str());
    if (!known) {
        throw System::makeFormattedException(kEffectPlace, "invalid item type", L"Effect: %s\nItem: %s\nType: %s",
                                             name.c_str(), unknownName.c_str(), unknownWord.c_str());
    }
    items_ = std::move(read);
    itemsRead_ = true;
    return items_;
}

FilterPluginService::FilterPluginService() : FilterPluginService(true) {}

FilterPluginService::FilterPluginService(bool scan)
{
    // registerPlugin turns a module's exception into a null result, which is ignored here, so one
    // failing module does not end the scan.
    if (scan) {
        scanTrustedPluginFiles(System::FileName::expandedPath(L"%Plugin%"), L"*.vnf2",
                               System::Singleton<ModuleService>::getInstance(),
                               "Plugin::FilterPluginService::FilterPluginService",
                               [this](const std::wstring& path) { registerPlugin(path); });
    }
}

FilterPluginService::~FilterPluginService() = default;

namespace {

// Shared by both registerPlugin overloads. The plug-in is built inside the try, so exceptions from
// its constructor are caught here, and it joins the list only when fully built. Without a
// showError hook a failure is told only by the null result.
std::shared_ptr<FilterPlugin> registered(std::vector<std::shared_ptr<FilterPlugin>>& plugins,
                                         const std::function<std::shared_ptr<FilterPlugin>()>& create)
{
    try {
        auto plugin = create();
        System::Log::infoW("Plugin::FilterPluginService::registerPlugin", L"register filter plugin [%s]",
                           plugin->name.c_str());
        plugins.push_back(plugin);
        return plugin;
    } catch (const std::exception& e) {
        if (const auto& show = Effect::effectHooks().showError) {
            show(System::formatString(L"Failed to register filter plugin.\n\n%s",
                                      System::toWideAnsi(e.what()).c_str()));
        }
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<FilterPlugin> FilterPluginService::registerPlugin(const std::wstring& modulePath)
{
    return registered(plugins, [&modulePath] { return std::make_shared<FilterPlugin>(modulePath); });
}

std::shared_ptr<FilterPlugin> FilterPluginService::registerPlugin(const FILTER_PLUGIN_TABLE* table)
{
    return registered(plugins, [table] { return std::make_shared<FilterPlugin>(table); });
}

std::vector<Effect::ModuleInfo> FilterPluginService::getModuleInfoList() const
{
    return moduleInfoRows(plugins, 8, [](const FilterPlugin& plugin) { return !plugin.information.empty(); });
}

}  // namespace Plugin
