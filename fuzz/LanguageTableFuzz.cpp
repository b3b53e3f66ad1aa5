// The language table reader: the input is the chosen language's file. Every
// key of every section is looked up through the section routing. Property: a
// second read of the same file translates every key the same, and the texts
// the first tables gave stay readable after the switch.

#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"

namespace {

struct Lookup {
    std::wstring text;
    std::wstring section;
};

std::vector<const wchar_t*> translateAll(const Translate::TranslateService& service,
                                         const std::vector<Lookup>& lookups)
{
    std::vector<const wchar_t*> results;
    for (const auto& lookup : lookups) {
        results.push_back(service.translate(lookup.text.c_str(), lookup.section.c_str()));
        results.push_back(service.translateEffect(lookup.text.c_str(), lookup.section.c_str()));
        results.push_back(service.translateMenu(lookup.text.c_str()));
    }
    return results;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path file = [] {
        Fuzz::listenToLog();
        Fuzz::makeInstallFolder();
        // Kept to the end of the process: the language choice lives in its user store.
        new System::Singleton<Setting::SettingService>;
        const std::filesystem::path folder = System::wideToUtf8(System::FileName::expandedPath(L"%Language%"));
        std::filesystem::create_directories(folder);
        return folder / "Fuzz.vnl2";
    }();
    Fuzz::writeFile(file, data, size);
    Setting::getUserSettingStore()->getValue("Translate", "Language").text = "Fuzz";

    System::IniFile ini;
    ini.loadFile(System::utf8ToWide(file.string()));
    std::vector<Lookup> lookups;
    for (const auto& [name, map] : ini.getSections()) {
        for (const auto& [key, value] : map) {
            lookups.push_back({System::utf8ToWide(key), System::utf8ToWide(name)});
        }
    }

    System::Singleton<Translate::TranslateService> holder;
    auto& service = *System::Singleton<Translate::TranslateService>::getInstance();
    const auto first = translateAll(service, lookups);
    service.loadLanguage();
    const auto second = translateAll(service, lookups);
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i] == nullptr || second[i] == nullptr || std::wcscmp(first[i], second[i]) != 0) {
            Fuzz::fail("a second read of the language file translates the same",
                       first[i] ? System::wideToUtf8(first[i]) : "(null)",
                       second[i] ? System::wideToUtf8(second[i]) : "(null)");
        }
    }
    return 0;
}
