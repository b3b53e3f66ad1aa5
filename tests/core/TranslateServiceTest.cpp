/*
 * Checks how the translation service picks a language, fills its tables from .vnl2 files and
 * switches them while running. Each test writes files into the folder behind %Language%, stores a
 * language in the user settings and then calls start(), because the service takes in both as it is
 * built. Hooks count interface renewals and collect notices. The settings singleton is created
 * before the service and outlives it.
 */
#include "core/TranslateService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/CoreHooks.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "InstallFolder.h"

namespace {

namespace fs = std::filesystem;

// サイズ has a different value under [Effect] and [ぼかし], so a lookup shows which section answered.
// The doubled backslash puts a literal \n into the file, which the service has to turn into a line
// break in keys as well as values.
const char* const kEnglish =
    "[Menu]\n"
    "ファイル=File\n"
    "空=\n"
    "改行\\nあり=Line\\nbreak\n"
    "[Message]\n"
    "言語ファイルを設定しました=Language file set\n"
    "[Effect]\n"
    "サイズ=Size\n"
    "透明度=Transparency\n"
    "[ぼかし]\n"
    "サイズ=Blur size\n";

// Repeats one key of the main file with another value, so a merge that overwrites would show.
const char* const kEnglishExtra =
    "[Menu]\n"
    "ファイル=FILE FROM THE SPLIT FILE\n"
    "新規=New\n";

const char* const kKorean =
    "[Menu]\n"
    "ファイル=파일\n";

// A settings service over a data folder of the test's own, with the language files given.
class TranslateServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The automatic choice looks at the environment, so a value inherited from the developer's
        // shell could change the results.
        for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
            unsetenv(variable);
        }
        setenv("LANG", "en_US.UTF-8", 1);
        install = TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
        languageFolder = fs::path(System::wideToUtf8(System::FileName::expandedPath(L"%Language%")));
        // Emptied so that the language list holds nothing but what the test writes.
        fs::remove_all(languageFolder);
        fs::create_directories(languageFolder);
        settings = std::make_unique<System::Singleton<Setting::SettingService>>();
        hooks->renewInterface = [this] { ++renewals; };
        hooks->showLanguageNotice = [this](const std::wstring& text) { notices.push_back(text); };
    }

    void TearDown() override
    {
        // Reverse order of creation: the service goes while the settings it was built on still
        // exist.
        translate.reset();
        settings.reset();
        System::FileName::resetVariableList();
        unsetenv("LANG");
    }

    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};

    void writeLanguageFile(const std::string& name, const char* text)
    {
        std::ofstream(languageFolder / name) << text;
    }

    void storeLanguage(const std::string& value)
    {
        // Call this before start(); a running service has already made its choice.
        Setting::getUserSettingStore()->getValue("Translate", "Language").text = value;
    }

    Translate::TranslateService& start()
    {
        // The new singleton is built before the assignment drops an old one, so a test that starts
        // more than once resets translate in between, as AutomaticChoice does.
        translate = std::make_unique<System::Singleton<Translate::TranslateService>>();
        return *System::Singleton<Translate::TranslateService>::getInstance();
    }

    fs::path install;
    fs::path languageFolder;
    std::unique_ptr<System::Singleton<Setting::SettingService>> settings;
    std::unique_ptr<System::Singleton<Translate::TranslateService>> translate;
    int renewals = 0;
    std::vector<std::wstring> notices;
};

struct ChoiceCase {
    const char* lang;
    std::vector<std::string> files;
    std::wstring expected;
    std::vector<std::wstring> list;
};

TEST_F(TranslateServiceTest, AutomaticChoice)
{
    // A Japanese locale gives the empty language even with files present, and so does an empty
    // folder. Other locales take a file although its name doesn't match them: en_US gets Korean
    // here and de_DE gets English. A split file such as English.extra.vnl2 adds no entry of its
    // own to the list.
    const std::vector<ChoiceCase> cases = {
        {"ja_JP.UTF-8", {"English.vnl2", "Korean.vnl2"}, L"", {L"Default", L"English", L"Korean"}},
        {"en_US.UTF-8", {"Korean.vnl2", "English.vnl2"}, L"Korean", {L"Default", L"English", L"Korean"}},
        {"de_DE.UTF-8", {"English.vnl2", "English.extra.vnl2"}, L"English", {L"Default", L"English"}},
        {"en_US.UTF-8", {}, L"", {L"Default"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // Rebuilt in each round, or the files of one case would show up in the list of the next.
        fs::remove_all(languageFolder);
        fs::create_directories(languageFolder);
        for (const auto& file : c.files) {
            writeLanguageFile(file, file == "Korean.vnl2" ? kKorean : kEnglish);
        }
        setenv("LANG", c.lang, 1);
        // The asterisk asks for the automatic choice; the result then replaces it in the settings.
        storeLanguage("*");
        auto& service = start();
        EXPECT_EQ(service.getLanguage(), c.expected);
        EXPECT_EQ(service.getLanguageList(), c.list);
        EXPECT_EQ(Translate::TranslateService::isActive(), !c.expected.empty());
        translate.reset();
        // The choice is kept, so it happens only once.
        EXPECT_EQ(Setting::getUserSettingStore()->getValue("Translate", "Language").text,
                  System::wideToUtf8(c.expected));
    }
}

TEST_F(TranslateServiceTest, JapaneseFirstInTheEnvironmentWins)
{
    writeLanguageFile("English.vnl2", kEnglish);
    // SetUp() has put en_US into LANG, so an empty result proves that LANGUAGE is looked at and
    // that English.vnl2 is passed over.
    setenv("LANGUAGE", "ja", 1);
    storeLanguage("*");
    EXPECT_EQ(start().getLanguage(), L"");
    unsetenv("LANGUAGE");
}

TEST_F(TranslateServiceTest, TablesFromTheMainAndSplitFiles)
{
    writeLanguageFile("English.vnl2", kEnglish);
    writeLanguageFile("English.extra.vnl2", kEnglishExtra);
    // Lies beside the English files and must not be merged with them: it would turn ファイル into 파일.
    writeLanguageFile("Korean.vnl2", kKorean);
    storeLanguage("English");
    auto& service = start();
    ASSERT_TRUE(Translate::TranslateService::isActive());

    EXPECT_STREQ(service.translateMenu(L"ファイル"), L"File");  // the main file wins
    EXPECT_STREQ(service.translateMenu(L"新規"), L"New");       // merged from the split file
    EXPECT_STREQ(service.translateMenu(L"空"), L"空");          // an empty value gives the key
    EXPECT_STREQ(service.translateMenu(L"改行\nあり"), L"Line\nbreak");
    EXPECT_STREQ(service.translateMenu(L"未訳"), L"未訳");

    // Section routing.
    EXPECT_STREQ(service.translate(L"ファイル", L"Menu"), L"File");
    EXPECT_STREQ(service.translate(L"言語ファイルを設定しました", L"Message"), L"Language file set");
    EXPECT_STREQ(service.translate(L"サイズ", L"ぼかし"), L"Blur size");
    EXPECT_STREQ(service.translate(L"透明度", L"ぼかし"), L"透明度");  // an own section does not fall back
    EXPECT_STREQ(service.translate(L"ファイル", L"Unknown"), L"ファイル");
    // translateEffect() tries the effect's own section and then [Effect]. 透明度 is missing under
    // [ぼかし], so it gives "Transparency", where translate() above returned the key. 縁取り has no
    // section at all and goes straight to [Effect].
    EXPECT_STREQ(service.translateEffect(L"サイズ", L"ぼかし"), L"Blur size");
    EXPECT_STREQ(service.translateEffect(L"透明度", L"ぼかし"), L"Transparency");
    EXPECT_STREQ(service.translateEffect(L"サイズ", L"縁取り"), L"Size");
    // A null text comes back as null, neither as an empty string nor as a failure.
    EXPECT_EQ(service.translateEffect(nullptr, L"ぼかし"), nullptr);
    EXPECT_EQ(service.translateEffect(std::wstring(L"透明度"), std::wstring(L"ぼかし")), L"Transparency");
    EXPECT_EQ(service.lookup(Translate::TranslateService::Table::Name, nullptr), nullptr);
    EXPECT_EQ(Translate::TranslateService::translateMessage(L"言語ファイルを設定しました"), L"Language file set");
}

TEST_F(TranslateServiceTest, MissingFileStillActivatesAndTranslatesNothing)
{
    storeLanguage("Missing");
    auto& service = start();
    // Being active depends on a language being set, not on its file being found; with empty tables
    // each text comes back as its own key.
    EXPECT_TRUE(Translate::TranslateService::isActive());
    EXPECT_STREQ(service.translateMenu(L"ファイル"), L"ファイル");
    // An empty language followed by loadLanguage() turns translation off again.
    service.setLanguage(L"");
    service.loadLanguage();
    EXPECT_FALSE(Translate::TranslateService::isActive());
    EXPECT_STREQ(service.translateMenu(L"ファイル"), L"ファイル");
}

TEST_F(TranslateServiceTest, DroppedFileIsInstalledAndShownInItsLanguage)
{
    // An older file of the same name is already installed and in the folder, so the test also
    // covers replacing it.
    writeLanguageFile("French.vnl2", "[Menu]\nファイル=Ancien\n");
    storeLanguage("");
    auto& service = start();
    const auto dropped = install / "drop" / "French.vnl2";
    fs::create_directories(dropped.parent_path());
    std::ofstream(dropped) << "[Menu]\nファイル=Fichier\n[Message]\n言語ファイルを設定しました=Fichier de langue défini\n";

    // One call copies the file, takes the language name from the file name, reloads the tables,
    // renews the interface and shows the notice. The notice must come after the reload, since its
    // text is expected in French.
    service.registerLanguageFile(System::utf8ToWide(dropped.string()));
    EXPECT_EQ(service.getLanguage(), L"French");
    EXPECT_STREQ(service.translateMenu(L"ファイル"), L"Fichier");
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(notices, std::vector<std::wstring>{L"Fichier de langue défini"});
    std::ifstream copy(languageFolder / "French.vnl2");
    const std::string text((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Fichier"), std::string::npos);
}

TEST_F(TranslateServiceTest, FailedCopyLeavesTheOldFileAndTheLanguage)
{
    writeLanguageFile("French.vnl2", "[Menu]\nファイル=Ancien\n");
    storeLanguage("French");
    auto& service = start();
    try {
        // The folder "nowhere" is never created, so the copy has no source to read.
        service.registerLanguageFile(System::utf8ToWide((install / "nowhere" / "French.vnl2").string()));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("CopyFile() failed.", 0), 0u);
        EXPECT_NE(std::string(e.what()).find("Translate::TranslateService::registerLanguageFile()"), std::string::npos);
    }
    // The copy has to come before any other change: language, loaded table and installed file are
    // as they were, and neither hook has run.
    EXPECT_EQ(service.getLanguage(), L"French");
    EXPECT_STREQ(service.translateMenu(L"ファイル"), L"Ancien");
    EXPECT_EQ(renewals, 0);
    EXPECT_TRUE(notices.empty());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(languageFolder)) {
        names.push_back(entry.path().filename().string());
    }
    // A failed copy may leave no partial or temporary file beside the old one.
    EXPECT_EQ(names, std::vector<std::string>{"French.vnl2"});
}

TEST_F(TranslateServiceTest, LookupOnAnotherThreadDuringSwitchesMeetsOnlyLiveTables)
{
    writeLanguageFile("English.vnl2", kEnglish);
    writeLanguageFile("Korean.vnl2", kKorean);
    storeLanguage("English");
    auto& service = start();
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::atomic<long> lookups{0};
    std::thread reader([&] {
        while (!done) {
            // Copies the text out of the returned pointer while the main thread may be replacing
            // the tables, so the old table has to stay alive for a reader still using it.
            const std::wstring text = service.translateMenu(L"ファイル");
            // Either language is right at any moment, but the untranslated key counts as bad: a
            // reader must not see a half-loaded or empty table during a switch.
            if (text != L"File" && text != L"파일") {
                ++bad;
            }
            ++lookups;
        }
    });
    for (int i = 0; i < 100; ++i) {
        // Each switch overlaps lookups: wait until the reader has made a new one.
        const long before = lookups;
        while (lookups == before) {
            std::this_thread::yield();
        }
        // Even rounds load Korean and odd ones English, so round 99 ends in English, which the
        // last check relies on. Each round has waited for at least one new lookup, hence no fewer
        // than 100 in all.
        service.setLanguage(i % 2 == 0 ? L"Korean" : L"English");
        service.loadLanguage();
    }
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_GE(lookups, 100);
    EXPECT_STREQ(service.translateMenu(L"ファイル"), L"File");
}

}  // namespace
