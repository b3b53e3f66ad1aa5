#include "dialog/InputPluginDialog.h"

#include <cwctype>
#include <regex>

#include "core/CacheService.h"
#include "core/FileName.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "dialog/DialogItemText.h"
#include "effect/object/MediaCacheGeneration.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/UpdateSection.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/WaveformCache.h"

namespace Dialog {

namespace {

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

InputPluginDialog::InputPluginDialog(const std::wstring& title) : title_(title)
{
    this->title = title_.c_str();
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
    const auto& readers = input->getPluginList();
    rows_.reserve(readers.size());
    for (const auto& reader : readers) {
        const wchar_t* shown = reader->name.c_str();
        if (auto* translate = System::Singleton<Translate::TranslateService>::getInstance()) {
            shown = translate->translateMenu(shown);
        }
        rows_.push_back({reader.get(), shown, nullptr});
    }
    // Labels are not owned: the names stay in rows_, which no longer grows.
    for (auto& row : rows_) {
        row.item = add<DialogItemText>(row.name.c_str(), reduceExtensions(join(row.reader->getExtensionList())), false);
    }
    if (!create(700)) {
        return false;
    }
    // The list order is the priority order.
    std::int32_t priority = 0;
    for (const auto& row : rows_) {
        row.reader->priority = priority++;
        row.reader->setExtensionList(storedExtensions(*row.reader, row.item->text));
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
