#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Config.h"

namespace Translate {

using TranslateTable = std::unordered_map<std::wstring, std::wstring>;

// The language tables: the interface's Japanese texts looked up in the chosen
// language. Built and switched on the interface thread; lookups from any thread.
class TranslateService {
public:
    // The five fixed tables, by their sections of the language file.
    enum class Table { Effect, Message, Menu, Dialog, Name };

    TranslateService();
    ~TranslateService();
    TranslateService(const TranslateService&) = delete;
    TranslateService& operator=(const TranslateService&) = delete;

    void loadLanguage();
    // "Default", then the stem of every language file, sorted by name.
    std::vector<std::wstring> getLanguageList() const;
    void applyLanguage();
    // Installs a dropped language file and switches to it.
    void registerLanguageFile(const std::wstring& path);

    const wchar_t* translateMenu(const wchar_t* text) const;
    // From the effect's own section, else "Effect", else the text; null gives null.
    const wchar_t* translateEffect(const wchar_t* text, const wchar_t* effectName) const;
    const std::wstring& translateEffect(const std::wstring& text, const std::wstring& effectName) const;
    // A section of that name, else one of the five fixed tables by name, else the text.
    const wchar_t* translate(const wchar_t* text, const wchar_t* sectionName) const;
    // The translation in one table, or the text itself; null gives null.
    const wchar_t* lookup(Table table, const wchar_t* text) const;

    static bool isActive();
    // The "Message" translation through the service when it exists and a language is active.
    static std::wstring translateMessage(const std::wstring& text);
    // The same through the "Name" table: short names of the interface.
    static std::wstring translateName(const wchar_t* text);

    // The stem of the language file, "*" for the automatic choice, empty for none.
    const std::wstring& getLanguage() const { return language; }
    void setLanguage(const std::wstring& value) { language = value; }

private:
    struct Tables {
        TranslateTable effectTable;
        TranslateTable messageTable;
        TranslateTable menuTable;
        TranslateTable dialogTable;
        TranslateTable nameTable;
        std::unordered_map<std::wstring, TranslateTable> sectionTables;
    };

    const Tables& current() const;
    void chooseLanguage();
    std::unique_ptr<Tables> readLanguageFiles() const;

    // Replaced tables are kept until release, so that returned texts stay valid
    // for lookups that other threads made during a switch.
    std::vector<std::unique_ptr<Tables>> allTables;
    std::atomic<const Tables*> tables{nullptr};

    ::System::Config::Section section{"Translate"};
    std::wstring language;
    ::System::Config::String languageParameter{section, "Language", language, L"*"};
    std::unique_ptr<::System::Config::SectionStorage> storage;
};

}  // namespace Translate
