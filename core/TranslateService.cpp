/*
 * Loads the texts of a language from its files and looks interface texts up in them. loadLanguage
 * settles the language, builds a complete set of tables aside and publishes it through an atomic
 * pointer, which lookups read without a lock. A published set is not changed again, and older sets
 * stay in allTables, so pointers and references into them hold until the service ends. A text
 * without a translation comes back as it was given.
 */
#include "core/TranslateService.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/CoreHooks.h"
#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "platform/os/ErrorCode.h"
#include "platform/os/PosixFile.h"

namespace Translate {

namespace {

std::atomic<bool> active{false};

// The order must match both TranslateService::Table and the array of tables in readLanguageFiles,
// since position links the three: "Menu" is 2 in each.
const wchar_t* const kFixedSections[] = {L"Effect", L"Message", L"Menu", L"Dialog", L"Name"};

// The user's interface language from the environment, as the C library reads it.
bool isJapaneseInterface()
{
    // The first variable that is set and not empty decides alone: with LANGUAGE=en and
    // LANG=ja_JP.UTF-8 the answer is no.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return std::string(value).rfind("ja", 0) == 0;
        }
    }
    return false;
}

std::wstring replaceLineBreaks(std::wstring text)
{
    std::size_t at = 0;
    // Each pair of backslash and n becomes one line break, and the search resumes behind it: a
    // pair at 1 and 2 is replaced at 1, and the next search starts at 2.
    while ((at = text.find(L"\\n", at)) != std::wstring::npos) {
        text.replace(at, 2, L"\n");
        ++at;
    }
    return text;
}

// Keys get the same line break treatment as values, so that they match the texts the program
// passes in.
void fillTable(TranslateTable& table, const System::IniFile::SectionMap& section)
{
    for (const auto& [key, value] : section) {
        const std::wstring source = replaceLineBreaks(System::utf8ToWide(key));
        table[source] = replaceLineBreaks(value.toString(source));
    }
}

std::wstring languageFolder()
{
    return System::FileName::expandedPath(L"%Language%");
}

// Names of the language files in the folder, sorted so that choice and merge order are stable.
std::vector<std::wstring> languageFileNames()
{
    std::vector<std::wstring> names;
    for (const auto& entry : System::File::findFiles(languageFolder() + L"/*.vnl2")) {
        std::wstring name = entry.path;
        const std::size_t separator = name.find_last_of(L"/\\");
        if (separator != std::wstring::npos) {
            name = name.substr(separator + 1);
        }
        if (name.size() > 5 && name.compare(name.size() - 5, 5, L".vnl2") == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Cuts at the first dot, not the last: "English.vnl2" and "English.extra.vnl2" both give
// "English". A name without a dot is returned whole.
std::wstring stemOf(const std::wstring& fileName)
{
    return fileName.substr(0, fileName.find(L'.'));
}

}  // namespace

TranslateService::TranslateService()
{
    // An empty set goes in first, so current() has something to refer to even when no language is
    // loaded.
    allTables.push_back(std::make_unique<Tables>());
    tables = allTables.back().get();
    storage = std::make_unique<::System::Config::SectionStorage>(section, Setting::getUserSettingStore());
    loadLanguage();
}

TranslateService::~TranslateService()
{
    active = false;
    // The storage saves "Translate" as it ends.
    storage.reset();
}

bool TranslateService::isActive()
{
    return active;
}

const TranslateService::Tables& TranslateService::current() const
{
    return *tables.load();
}

std::vector<std::wstring> TranslateService::getLanguageList() const
{
    std::vector<std::wstring> list{L"Default"};
    for (const auto& name : languageFileNames()) {
        const std::wstring stem = stemOf(name);
        // Supplements repeat the stem of their main file, which is listed once. The search skips
        // element 0, so a file with the stem "Default" still gets its own place.
        if (std::find(list.begin() + 1, list.end(), stem) == list.end()) {
            list.push_back(stem);
        }
    }
    return list;
}

// Resolves only "*"; a named or empty language stays as it is. The result replaces "*", so later
// calls keep the choice.
void TranslateService::chooseLanguage()
{
    if (language != L"*") {
        return;
    }
    language.clear();
    if (isJapaneseInterface()) {
        return;
    }
    // Element 0 is "Default", so a size of 2 means one language. English gives way to the next
    // stem: English and Korean choose Korean, Chinese and English choose Chinese, English alone is
    // kept. With no files the language stays empty.
    const auto list = getLanguageList();
    if (list.size() >= 2) {
        language = list[1];
        if (language == L"English" && list.size() >= 3) {
            language = list[2];
        }
    }
}

std::unique_ptr<TranslateService::Tables> TranslateService::readLanguageFiles() const
{
    System::IniFile ini;
    ini.loadFile(languageFolder() + L"/" + language + L".vnl2");
    // For "English" the prefix has 8 characters, so a supplement needs more than 13:
    // "English.vnl2" has 12 and is passed over, "English.a.vnl2" has 14 and is loaded on top.
    const std::wstring prefix = language + L".";
    for (const auto& name : languageFileNames()) {
        // stem, a dot, any text, ".vnl2": the main file itself is not one of them.
        if (name.size() > prefix.size() + 5 && name.compare(0, prefix.size(), prefix) == 0) {
            ini.loadFile(languageFolder() + L"/" + name, true);
        }
    }
    auto built = std::make_unique<Tables>();
    TranslateTable* fixed[] = {&built->effectTable, &built->messageTable, &built->menuTable, &built->dialogTable,
                               &built->nameTable};
    for (std::size_t i = 0; i < std::size(kFixedSections); ++i) {
        if (const auto* map = ini.findSectionMap(System::wideToUtf8(kFixedSections[i]))) {
            fillTable(*fixed[i], *map);
        }
    }
    // The other sections become tables under their own names. The fixed names stay out of
    // sectionTables because translate looks there first and turns to the fixed tables only when it
    // finds no section.
    for (const auto& [name, map] : ini.getSections()) {
        const std::wstring wideName = System::utf8ToWide(name);
        if (std::find(std::begin(kFixedSections), std::end(kFixedSections), wideName) != std::end(kFixedSections)) {
            continue;
        }
        fillTable(built->sectionTables[wideName], map);
    }
    return built;
}

void TranslateService::loadLanguage()
{
    chooseLanguage();
    if (language.empty()) {
        active = false;
        return;
    }
    try {
        // Built in full before anything is switched, so a failure halfway never exposes a partly
        // filled set; it ends with no language and the texts untranslated.
        auto built = readLanguageFiles();
        allTables.push_back(std::move(built));
        tables = allTables.back().get();
        // Set after the pointer, so a thread that sees the flag turn true also finds the loaded
        // tables.
        active = true;
    } catch (const std::exception&) {
        language.clear();
        active = false;
    }
}

void TranslateService::applyLanguage()
{
    loadLanguage();
    if (const auto& renew = System::coreHooks().renewInterface) {
        renew();
    }
}

void TranslateService::registerLanguageFile(const std::wstring& path)
{
    constexpr const char* kPlace = "Translate::TranslateService::registerLanguageFile";
    const std::size_t separator = path.find_last_of(L"/\\");
    const std::wstring fileName = separator == std::wstring::npos ? path : path.substr(separator + 1);
    const std::wstring target = languageFolder() + L"/" + fileName;
    // The temporary file lies in the language folder itself, as a rename cannot cross file
    // systems, and its ending keeps it out of languageFileNames.
    const std::wstring temporary = target + L".tmp";

    // Copied aside and renamed over the old copy, so that a failed copy leaves it whole.
    std::error_code error;
    std::filesystem::copy_file(Platform::Os::toFileSystemPath(path), Platform::Os::toFileSystemPath(temporary),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (!error) {
        std::filesystem::rename(Platform::Os::toFileSystemPath(temporary), Platform::Os::toFileSystemPath(target),
                                error);
    }
    if (error) {
        // A second error code, so that the clean-up does not overwrite the error reported below.
        std::error_code ignored;
        std::filesystem::remove(Platform::Os::toFileSystemPath(temporary), ignored);
        Platform::Os::setLastErrorFromErrno(error.value());
        throw System::makeLastErrorException("CopyFile", kPlace);
    }

    // A supplement selects its main language: "English.extra.vnl2" gives "English".
    language = stemOf(fileName);
    applyLanguage();
    const wchar_t* const message = L"言語ファイルを設定しました";
    // Looked up after the switch, so the notice uses the new language, or stays Japanese if
    // loading failed.
    const std::wstring text = active ? lookup(Table::Message, message) : message;
    if (const auto& notice = System::coreHooks().showLanguageNotice) {
        notice(text);
    }
}

const wchar_t* TranslateService::lookup(Table table, const wchar_t* text) const
{
    if (text == nullptr) {
        return nullptr;
    }
    const Tables& t = current();
    const TranslateTable* map = nullptr;
    switch (table) {
    case Table::Effect: map = &t.effectTable; break;
    case Table::Message: map = &t.messageTable; break;
    case Table::Menu: map = &t.menuTable; break;
    case Table::Dialog: map = &t.dialogTable; break;
    case Table::Name: map = &t.nameTable; break;
    }
    const auto found = map->find(text);
    return found == map->end() ? text : found->second.c_str();
}

const wchar_t* TranslateService::translateMenu(const wchar_t* text) const
{
    if (!active) {
        return text;
    }
    return lookup(Table::Menu, text);
}

const wchar_t* TranslateService::translateEffect(const wchar_t* text, const wchar_t* effectName) const
{
    if (text == nullptr) {
        return nullptr;
    }
    if (!active) {
        return text;
    }
    const Tables& t = current();
    if (effectName != nullptr) {
        const auto section = t.sectionTables.find(effectName);
        if (section != t.sectionTables.end()) {
            const auto found = section->second.find(text);
            if (found != section->second.end()) {
                return found->second.c_str();
            }
        }
    }
    return lookup(Table::Effect, text);
}

// The result may be the text argument itself, so that string must live as long as the returned
// reference is used.
const std::wstring& TranslateService::translateEffect(const std::wstring& text, const std::wstring& effectName) const
{
    if (!active) {
        return text;
    }
    const Tables& t = current();
    const auto section = t.sectionTables.find(effectName);
    if (section != t.sectionTables.end()) {
        const auto found = section->second.find(text);
        if (found != section->second.end()) {
            return found->second;
        }
    }
    const auto found = t.effectTable.find(text);
    return found == t.effectTable.end() ? text : found->second;
}

const wchar_t* TranslateService::translate(const wchar_t* text, const wchar_t* sectionName) const
{
    if (text == nullptr || sectionName == nullptr || !active) {
        return text;
    }
    const Tables& t = current();
    const auto section = t.sectionTables.find(sectionName);
    if (section != t.sectionTables.end()) {
        const auto found = section->second.find(text);
        // A section that exists has the last word: a text it lacks is returned unchanged, without
        // trying the fixed tables.
        return found == section->second.end() ? text : found->second.c_str();
    }
    const std::wstring name = sectionName;
    for (std::size_t i = 0; i < std::size(kFixedSections); ++i) {
        if (name == kFixedSections[i]) {
            return lookup(static_cast<Table>(i), text);
        }
    }
    return text;
}

std::wstring TranslateService::translateMessage(const std::wstring& text)
{
    const auto* service = System::Singleton<TranslateService>::getInstance();
    if (service == nullptr || !active) {
        return text;
    }
    return service->lookup(Table::Message, text.c_str());
}

std::wstring TranslateService::translateName(const wchar_t* text)
{
    const auto* service = System::Singleton<TranslateService>::getInstance();
    if (service == nullptr || !active) {
        return text;
    }
    return service->lookup(Table::Name, text);
}

}  // namespace Translate
