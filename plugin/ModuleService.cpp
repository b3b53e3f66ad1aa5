/*
 * Decides which plug-in and script files may be used, and takes a loaded plug-in library through
 * its start. The trust half works on trustMap: loadTrustFile clears and fills it, checkTrust
 * answers from it or asks the user through the plug-in hooks and marks what it met, and
 * saveTrustFile writes the marked entries back. That order matters, because a save before the
 * scans would find the loaded entries unmet and drop them. The library half is static and touches
 * no trust state. It compares record sizes first, since the later calls hand such records to the
 * library.
 */
#include "plugin/ModuleService.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/GuardedCall.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "core/Version.h"
#include "platform/os/Library.h"
#include "plugin/PluginHandleList.h"
#include "plugin/PluginHooks.h"
#include "plugin/TrustFile.h"
#include "quelmo2_script_module.h"

namespace Plugin {

namespace {

constexpr const wchar_t* kTrustFile = L"%AppData%/module.ini";
// A trust list is a few lines per file; anything far larger is not ours.
constexpr std::uint64_t kTrustFileLimit = 16u << 20;

// True means bytes holds the file's content. A missing file, one over the limit and a read that
// throws all give false, so the caller simply goes on with an empty list.
bool readWholeFile(const std::wstring& path, std::string& bytes)
{
    // No trust file yet is the first start, no fault.
    if (!System::File::exists(path)) {
        return false;
    }
    try {
        System::File file;
        file.open(path, System::File::READ);
        const std::uint64_t size = file.getSize();
        // Tested before the buffer grows, so a huge file costs no memory. The limit of 16,777,216
        // bytes also keeps the 32-bit cast below from cutting the size.
        if (size > kTrustFileLimit) {
            return false;
        }
        bytes.resize(static_cast<std::size_t>(size));
        // The second resize trims the buffer to the count that read returned, so a short read
        // leaves no zero bytes at the end for the parser.
        bytes.resize(file.read(bytes.data(), static_cast<std::uint32_t>(size)));
        return true;
    } catch (const std::exception&) {
        // The reason is logged with the error; this line names the file.
        System::Log::errorW("Plugin::ModuleService::loadTrustFile", L"trust file not read : %s", path.c_str());
        return false;
    }
}

// Sizes of the records a module and the host exchange, by their index in the
// module's size declaration.
struct RecordLayout {
    const wchar_t* name;
    // Upper bound for both kinds of record: a larger size in the module means fields this host
    // does not have.
    std::uint32_t hostSize;
    // The first published size; a module-filled record is never shorter.
    std::uint32_t leastSize;
    // Chooses whether leastSize counts: it is compared only for records the module fills.
    bool hostFilled;
};
// A row's position is the record's index in the module's declaration, so a row moved or inserted
// in the middle would compare every later record with the wrong sizes.
constexpr RecordLayout kRecordLayouts[] = {
    {L"LOG_HANDLE", sizeof(LOG_HANDLE), 40, true},
    {L"CONFIG_HANDLE", sizeof(CONFIG_HANDLE), 56, true},
    {L"FONT_INFO", sizeof(FONT_INFO), 16, true},
    {L"SCRIPT_MODULE_CALL", sizeof(SCRIPT_MODULE_CALL), 28 * 8, true},
    {L"SCRIPT_MODULE_FUNCTION", sizeof(SCRIPT_MODULE_FUNCTION), 16, false},
    {L"SCRIPT_MODULE_TABLE", sizeof(SCRIPT_MODULE_TABLE), 16, false},
    {L"INPUT_PLUGIN_TABLE", sizeof(INPUT_PLUGIN_TABLE), 96, false},
    // The host owns the info record and zeroes it; the module fills a prefix.
    {L"INPUT_INFO", sizeof(INPUT_INFO), 48, true},
    {L"BITMAP_INFO_HEADER", sizeof(BITMAP_INFO_HEADER), 40, false},
    {L"WAVE_FORMAT", sizeof(WAVE_FORMAT), 16, false},
    {L"FILTER_PLUGIN_TABLE", sizeof(FILTER_PLUGIN_TABLE), 56, false},
    {L"FILTER_ITEM_TRACK", sizeof(FILTER_ITEM_TRACK), 48, false},
    {L"FILTER_ITEM_CHECK", sizeof(FILTER_ITEM_CHECK), 24, false},
    {L"FILTER_ITEM_COLOR", sizeof(FILTER_ITEM_COLOR), 24, false},
    {L"FILTER_ITEM_SELECT", sizeof(FILTER_ITEM_SELECT), 32, false},
    {L"FILTER_ITEM_SELECT_ITEM", sizeof(FILTER_ITEM_SELECT_ITEM), 16, false},
    {L"FILTER_ITEM_TEXT", sizeof(FILTER_ITEM_TEXT), 24, false},
    {L"FILTER_ITEM_FILE", sizeof(FILTER_ITEM_FILE), 32, false},
    {L"FILTER_ITEM_DATA", sizeof(FILTER_ITEM_DATA), 32, false},
    {L"FILTER_ITEM_SEPARATOR", sizeof(FILTER_ITEM_SEPARATOR), 16, false},
    {L"FILTER_ITEM_BUTTON", sizeof(FILTER_ITEM_BUTTON), 24, false},
    {L"SCENE_INFO", sizeof(SCENE_INFO), 20, true},
    {L"OBJECT_INFO", sizeof(OBJECT_INFO), 80, true},
    {L"FILTER_PROC_VIDEO", sizeof(FILTER_PROC_VIDEO), 48, true},
    {L"FILTER_PROC_AUDIO", sizeof(FILTER_PROC_AUDIO), 32, true},
    {L"OUTPUT_PLUGIN_TABLE", sizeof(OUTPUT_PLUGIN_TABLE), 56, false},
    {L"OUTPUT_INFO", sizeof(OUTPUT_INFO), 88, true},
    {L"HOST_APP_TABLE", sizeof(HOST_APP_TABLE), 192, true},
    {L"COMMON_PLUGIN_TABLE", sizeof(COMMON_PLUGIN_TABLE), 16, false},
    {L"PROJECT_FILE", sizeof(PROJECT_FILE), 48, true},
    {L"EDIT_SECTION", sizeof(EDIT_SECTION), 272, true},
    {L"EDIT_HANDLE", sizeof(EDIT_HANDLE), 88, true},
    {L"EDIT_INFO", sizeof(EDIT_INFO), 76, true},
    {L"OBJECT_LAYER_FRAME", sizeof(OBJECT_LAYER_FRAME), 12, true},
    {L"MEDIA_INFO", sizeof(MEDIA_INFO), 24, true},
    {L"MODULE_INFO", sizeof(MODULE_INFO), 24, true},
};
// Compares the number of rows only; two swapped rows would still build.
static_assert(std::size(kRecordLayouts) == QUELMO2_RECORD_COUNT);

constexpr std::uint32_t kHostVersion = static_cast<std::uint32_t>(System::Version::kBuild);

// Accepts both separators, so "Plugin\sub/a.dll" gives "a.dll". A path without a separator comes
// back whole, and one that ends in a separator gives an empty name.
std::wstring fileNameOf(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

}  // namespace

ModuleService::ModuleService() = default;
ModuleService::~ModuleService()
{
    // An exception that leaves a destructor ends the process, so a standard exception from the
    // shut-down work is turned into a log line here.
    try {
        executeShutdownWork();
    } catch (const std::exception& e) {
        System::Log::error("Plugin::ModuleService::~ModuleService", "%s", e.what());
    }
}

void ModuleService::loadTrustFile()
{
    // Cleared before the read, so a file that cannot be read leaves an empty list and not the
    // entries of an earlier load.
    trustMap.clear();
    std::string bytes;
    if (!readWholeFile(System::FileName::expandedPath(kTrustFile), bytes)) {
        return;
    }
    for (const TrustFileSection& section : readTrustFile(bytes)) {
        // The ini reader's "parameter undefined" ends the list here; later entries count as new.
        if (!section.trust) {
            break;
        }
        // Of two sections with the same name the first one counts, as try_emplace leaves an
        // existing entry alone. Both flags start false: the entry stays unmet until checkTrust
        // finds its key.
        trustMap.try_emplace(System::utf8ToWide(section.name), TrustEntry{*section.trust, false, false});
    }
}

void ModuleService::saveTrustFile()
{
    try {
        writeTrustFile();
    } catch (const std::exception&) {
        // The error's builder has logged it; the list is asked for again at the next start.
        System::Log::errorW("Plugin::ModuleService::saveTrustFile", L"trust file not saved : %s",
                            System::FileName::expandedPath(kTrustFile).c_str());
    }
}

void ModuleService::writeTrustFile()
{
    bool write = false;
    // One unmet or changed entry is enough to rewrite the whole file. If every entry was met and
    // none was set, the file is left untouched, as it is for an empty map.
    for (const auto& [key, entry] : trustMap) {
        if (!entry.seen || entry.changed) {
            write = true;
            break;
        }
    }
    if (!write) {
        return;
    }
    const std::wstring path = System::FileName::expandedPath(kTrustFile);
    System::IniFile::Save writer(path);
    for (const auto& [key, entry] : trustMap) {
        if (!entry.seen) {
            continue;
        }
        // One key the file cannot hold must not cost every other entry its save.
        if (!isTrustKey(key)) {
            // The key is escaped for the log, since a raw line break in it would split the
            // message.
            System::Log::warnW("Plugin::ModuleService::saveTrustFile", L"trust key not saved : %s",
                               System::escapeControls(key).c_str());
            continue;
        }
        writer.writeSection(System::wideToUtf8(key));
        writer.writeValue("trust", std::to_string(entry.trust));
    }
    writer.finish();
}

bool ModuleService::isTrustKey(const std::wstring& key)
{
    // Used both before the question and before the save, so a key accepted in checkTrust is not
    // turned away later by writeTrustFile.
    return !key.empty() && std::none_of(key.begin(), key.end(), System::isControlCharacter);
}

// A refusal is not stored as an answer: a new file gets no entry and a listed one keeps its value,
// so the next check asks again. An accepted file is entered with trust 1 and passes later checks
// of the same run without a question.
bool ModuleService::checkTrust(const std::wstring& fileName, const std::wstring& folderName, int fileType,
                               bool install)
{
    static constexpr const char* kPlace = "Plugin::ModuleService::checkTrust";
    // Packages have a confirmation of their own, so this type here is a caller's mistake and
    // raises instead of returning false.
    if (fileType == kPackageFile) {
        throw System::makeException(kPlace, "invalid trust file type");
    }
    // File "a.dll" in folder "sub" gets the key "sub\a.dll", and without a folder just "a.dll".
    // Files of the same name in different folders are thus trusted separately.
    const std::wstring key = folderName.empty() ? fileName : folderName + L"\\" + fileName;
    // Such a file is never asked about, let alone stored.
    if (!isTrustKey(key)) {
        System::Log::warnW(kPlace, L"file name holds a control character, not used: %s",
                           System::escapeControls(key).c_str());
        return false;
    }
    if (install) {
        // Passed to the question so that it can tell a replacement from a new file. An install
        // asks even when the key is already trusted.
        const bool exists = System::File::exists(getInstallPluginScriptPath(fileType, folderName) + fileName);
        const auto& confirm = pluginHooks().confirmInstallFile;
        // Without a hook nobody can agree, so a missing hook counts as a refusal.
        if (!confirm || !confirm(key, exists)) {
            return false;
        }
        // Marked as seen although no scan has met the file yet; otherwise the save would drop the
        // entry before the next start.
        trustMap.insert_or_assign(key, TrustEntry{1, true, true});
        return true;
    }
    if (const auto found = trustMap.find(key); found != trustMap.end()) {
        // Set before the trust value is looked at, so a file that is present but refused keeps its
        // line in the list.
        found->second.seen = true;
        // The list's meaning: 1 trusts, any other value is a question still open.
        if (found->second.trust == 1) {
            return true;
        }
    }
    const auto& confirm = pluginHooks().confirmTrustModule;
    if (!confirm || !confirm(key)) {
        return false;
    }
    trustMap.insert_or_assign(key, TrustEntry{1, true, true});
    return true;
}

bool ModuleService::checkPluginTrust(const std::wstring& foundPath, const std::wstring& folderName)
{
    return checkTrust(fileNameOf(foundPath), folderName, kPluginFile, false);
}

// Only the size declaration is required; each function the library does not export is skipped. An
// exception from any step leaves the later ones undone, and UninitializePlugin is not called from
// here.
void ModuleService::InitializePlugin(void* library, const std::wstring& path)
{
    static constexpr const char* kPlace = "Plugin::ModuleService::InitializePlugin";
    const wchar_t* plugin = path.c_str();
    checkRecordSizes(library, path);
    const std::wstring fileName = fileNameOf(path);
    if (auto* proc = reinterpret_cast<std::uint32_t (*)()>(Platform::Os::librarySymbol(library, "RequiredVersion"))) {
        const std::uint32_t required =
            System::guardedCall([proc] { return proc(); }, "(DWORD (*)())requireVersionProc", kPlace, plugin);
        // A library that needs exactly this version is accepted; only a higher number is refused.
        if (required > kHostVersion) {
            throw System::makeFormattedException(
                kPlace, "version not supported", L"%s\n\n[Plugin]\n%s",
                Translate::TranslateService::translateMessage(L"プラグインはこの本体バージョンをサポートしていません").c_str(),
                plugin);
        }
    }
    if (auto* proc = reinterpret_cast<void (*)(LOG_HANDLE*)>(Platform::Os::librarySymbol(library, "InitializeLogger"))) {
        // The log and configuration handles are handed over before the library's own start, so
        // that start can already use them.
        LOG_HANDLE* handle = LogHandleList::get(kPlace).create(fileName);
        System::guardedCall([proc, handle] { proc(handle); }, "(void (*)(LOG_HANDLE*))initializeLoggerProc", kPlace,
                            plugin);
    }
    if (auto* proc =
            reinterpret_cast<void (*)(CONFIG_HANDLE*)>(Platform::Os::librarySymbol(library, "InitializeConfig"))) {
        CONFIG_HANDLE* handle = ConfigHandleList::get(kPlace).create(fileName);
        System::guardedCall([proc, handle] { proc(handle); }, "(void (*)(CONFIG_HANDLE*))initializeConfigProc", kPlace,
                            plugin);
    }
    if (auto* proc = reinterpret_cast<bool (*)(std::uint32_t)>(Platform::Os::librarySymbol(library, "InitializePlugin"))) {
        const bool started = System::guardedCall([proc] { return proc(kHostVersion); },
                                                 "(bool (*)(DWORD))initializeProc", kPlace, plugin);
        if (!started) {
            throw System::makeFormattedException(kPlace, "initialize plugin failed", L"Plugin: %s", plugin);
        }
    }
}

void ModuleService::UninitializePlugin(void* library)
{
    if (auto* proc = reinterpret_cast<void (*)()>(Platform::Os::librarySymbol(library, "UninitializePlugin"))) {
        System::guardedCall([proc] { proc(); }, "(void (*)())uninitializeProc",
                            "Plugin::ModuleService::UninitializePlugin");
    }
}

void ModuleService::checkRecordSizes(void* library, const std::wstring& path)
{
    static constexpr const char* kPlace = "Plugin::ModuleService::InitializePlugin";
    const auto* declared =
        static_cast<const QUELMO2_RECORD_SIZES*>(Platform::Os::librarySymbol(library, "Quelmo2RecordSizes"));
    if (declared == nullptr) {
        throw System::makeFormattedException(kPlace, "plugin table size mismatch.",
                                             L"Plugin: %s\nNo record sizes declared (QUELMO2_DECLARE_RECORD_SIZES)",
                                             path.c_str());
    }
    // The declaration lies in the module's memory; a count past what any header
    // writes is refused before anything behind it is read.
    std::uint32_t count = 0;
    // Filled without allocating, since a fault abandons the guarded frames.
    std::array<std::uint32_t, kRecordCountLimit> read{};
    System::guardedCall(
        [declared, &count, &read] {
            count = declared->count;
            // Bounded twice because count comes from the module: with 300 declared, the loop stops
            // after 256, while count stays 300 and is refused by recordSizeMismatch.
            for (std::uint32_t i = 0; i < count && i < kRecordCountLimit; ++i) {
                read[i] = declared->size[i];
            }
        },
        "Quelmo2RecordSizes", kPlace, path.c_str());
    const std::vector<std::uint32_t> sizes(read.begin(), read.begin() + std::min(count, kRecordCountLimit));
    const std::wstring mismatch = recordSizeMismatch(count, sizes);
    if (!mismatch.empty()) {
        throw System::makeFormattedException(kPlace, "plugin table size mismatch.", L"Plugin: %s\n%s", path.c_str(),
                                             mismatch.c_str());
    }
}

// Reports the first record that does not fit. A module that declares fewer records than the table
// has is accepted, as only the declared ones are compared.
std::wstring ModuleService::recordSizeMismatch(std::uint32_t count, const std::vector<std::uint32_t>& sizes)
{
    if (count > kRecordCountLimit || sizes.size() != count) {
        return System::formatString(L"%u records declared, at most %zu known", count, std::size(kRecordLayouts));
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // 0: the module's headers did not hold the record, so it cannot use it.
        if (sizes[i] == 0) {
            continue;
        }
        // Only a size other than zero gets here, so extra entries past the table are harmless as
        // long as they are 0.
        if (i >= std::size(kRecordLayouts)) {
            return System::formatString(L"record %zu: %u bytes declared for a record this version does not know", i,
                                        sizes[i]);
        }
        const RecordLayout& layout = kRecordLayouts[i];
        // A record the host fills may be shorter in the module (it reads a prefix);
        // one the module fills must hold at least the first published layout.
        if (sizes[i] > layout.hostSize) {
            return System::formatString(L"%s: %u bytes declared, at most %u known", layout.name, sizes[i],
                                        layout.hostSize);
        }
        // For example, 88 bytes for INPUT_PLUGIN_TABLE fail against its least size of 96, while 40
        // bytes for INPUT_INFO pass although its least size is 48, because the host fills that
        // record.
        if (!layout.hostFilled && sizes[i] < layout.leastSize) {
            return System::formatString(L"%s: %u bytes declared, at least %u needed", layout.name, sizes[i],
                                        layout.leastSize);
        }
    }
    return std::wstring();
}

std::wstring ModuleService::getTranslatedTypeLabel(int type)
{
    const std::wstring label = getTypeLabel(type);
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    // The untranslated label is the fallback when the service does not exist or is not active.
    return translate != nullptr && Translate::TranslateService::isActive() ? translate->translateMenu(label.c_str())
                                                                           : label;
}

std::wstring ModuleService::getTypeLabel(int type)
{
    static const wchar_t* const labels[] = {L"フィルタ効果",   L"オブジェクト",     L"カメラ効果",
                                            L"トラックバー",   L"スクリプトモジュール", L"入力プラグイン",
                                            L"出力プラグイン", L"フィルタプラグイン", L"汎用プラグイン"};
    // Types count from 1 and the array from 0, so type 6 reads labels[5]. The bound 9 is the
    // number of labels and must change along with the array.
    if (type < 1 || type > 9) {
        return std::wstring();
    }
    return labels[type - 1];
}

}  // namespace Plugin
