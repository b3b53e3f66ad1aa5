#include "plugin/ModuleService.h"

#include <vector>

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/Text.h"
#include "plugin/PluginHooks.h"
#include "plugin/TrustFile.h"

namespace Plugin {

namespace {

constexpr const wchar_t* kTrustFile = L"%AppData%/module.ini";
// A trust list is a few lines per file; anything far larger is not ours.
constexpr std::uint64_t kTrustFileLimit = 16u << 20;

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
        if (size > kTrustFileLimit) {
            return false;
        }
        bytes.resize(static_cast<std::size_t>(size));
        bytes.resize(file.read(bytes.data(), static_cast<std::uint32_t>(size)));
        return true;
    } catch (const std::exception&) {
        // The reason is logged with the error; this line names the file.
        System::Log::errorW("Plugin::ModuleService::loadTrustFile", L"trust file not read : %s", path.c_str());
        return false;
    }
}

// The name with its control characters shown as \r, \n and \0, for the log line.
std::wstring escapedName(const std::wstring& name)
{
    std::wstring shown;
    for (const wchar_t c : name) {
        switch (c) {
        case L'\r': shown += L"\\r"; break;
        case L'\n': shown += L"\\n"; break;
        case L'\0': shown += L"\\0"; break;
        default: shown += c; break;
        }
    }
    return shown;
}

}  // namespace

ModuleService::ModuleService() = default;
ModuleService::~ModuleService() = default;

void ModuleService::loadTrustFile()
{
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
        trustMap.try_emplace(System::utf8ToWide(section.name), TrustEntry{*section.trust, false, false});
    }
}

void ModuleService::saveTrustFile()
{
    bool write = false;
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
    try {
        System::IniFile::Save writer(path);
        for (const auto& [key, entry] : trustMap) {
            if (!entry.seen) {
                continue;
            }
            writer.writeSection(System::wideToUtf8(key));
            writer.writeValue("trust", std::to_string(entry.trust));
        }
        writer.finish();
    } catch (const std::exception&) {
        // The list is asked for again at the next start.
    }
}

bool ModuleService::checkTrust(const std::wstring& fileName, const std::wstring& folderName, int fileType,
                               bool install)
{
    static constexpr const char* kPlace = "Plugin::ModuleService::checkTrust";
    if (fileType == kPackageFile) {
        throw System::makeException(kPlace, "invalid trust file type");
    }
    const std::wstring key = folderName.empty() ? fileName : folderName + L"\\" + fileName;
    // A line break or a zero in the name would end its section in the list and
    // begin another: such a file is never asked about, let alone stored.
    if (key.find_first_of(std::wstring_view(L"\r\n\0", 3)) != std::wstring::npos) {
        System::Log::warnW(kPlace, L"file name holds a line break or a zero byte, not used: %s",
                           escapedName(key).c_str());
        return false;
    }
    if (install) {
        throw System::makeException(kPlace, "not built.");
    }
    if (const auto found = trustMap.find(key); found != trustMap.end()) {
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
    const std::size_t separator = foundPath.find_last_of(L"/\\");
    const std::wstring fileName = separator == std::wstring::npos ? foundPath : foundPath.substr(separator + 1);
    return checkTrust(fileName, folderName, kPluginFile, false);
}

void ModuleService::InitializePlugin(void* library, const std::wstring& path)
{
    if (const auto& start = pluginHooks().initializePlugin) {
        start(library, path);
    }
}

void ModuleService::UninitializePlugin(void* library)
{
    if (const auto& end = pluginHooks().uninitializePlugin) {
        end(library);
    }
}

std::wstring ModuleService::getTypeLabel(int type)
{
    static const wchar_t* const labels[] = {L"フィルタ効果",   L"オブジェクト",     L"カメラ効果",
                                            L"トラックバー",   L"スクリプトモジュール", L"入力プラグイン",
                                            L"出力プラグイン", L"フィルタプラグイン", L"汎用プラグイン"};
    if (type < 1 || type > 9) {
        return std::wstring();
    }
    return labels[type - 1];
}

}  // namespace Plugin
