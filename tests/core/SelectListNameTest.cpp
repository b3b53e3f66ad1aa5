#include "core/SelectList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "InstallFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(SelectListNameTest, IndexHashIsFnv1aOverUtf16Bytes)
{
    const System::SelectList::NameHash hash;
    const struct {
        std::wstring name;
        std::uint64_t expected;
    } cases[] = {
        {L"", 0xcbf29ce484222325ULL},
        {L"a", 0x089be207b544f1e4ULL},
        {L"加算", 0x82dba49e5df19ea1ULL},
        {L"\U0001F600", 0xf39a100fb654058aULL},  // hashed as its surrogate pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::uint64_t>(hash(c.name)), c.expected) << System::wideToUtf8(c.name);
    }
}

TEST(SelectListNameTest, ListBuiltEntryByEntryKeepsFirstNamesAndIndexedValues)
{
    System::SelectList list;
    list.insertValue(3, L"C");
    list.insertValue(3, L"D");  // dropped: the value has its name
    list.insertValue(1, L"A");
    list.insertValue(2, L"B");
    list.insertValue(4, L"B");  // a larger value for an indexed name: the index stays
    EXPECT_STREQ(list.findName(3), L"C");
    EXPECT_STREQ(list.findName(4), L"B");
    EXPECT_FALSE(list.containsName(L"D"));
    EXPECT_EQ(list.findValue(L"B"), 2);
    EXPECT_EQ(list.findValue(L"A"), 1);
    EXPECT_EQ(list.getFirstValue(), 1);
    EXPECT_EQ(System::SelectList().getFirstValue(), 0);
    EXPECT_EQ(list.getName(2), L"B");  // no language: as written
    try {
        list.getName(9);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
}

// Display names through an active language: a list with a name is translated
// in its own section, a static list in the effect table.
TEST(SelectListNameTest, NamesAreTranslatedWhileALanguageIsActive)
{
    TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
    const fs::path languages(System::wideToUtf8(System::FileName::expandedPath(L"%Language%")));
    fs::create_directories(languages);
    std::ofstream(languages / "English.vnl2") << "[Effect]\n加算=Add\n通常=Normal\n[MyScript]\n加算=Plus\n";
    {
        System::Singleton<Setting::SettingService> settings;
        Setting::getUserSettingStore()->getValue("Translate", "Language").text = "English";
        System::Singleton<Translate::TranslateService> translate;
        ASSERT_TRUE(Translate::TranslateService::isActive());

        const System::SelectList blend{{0, L"通常"}, {1, L"加算"}, {2, L"減算"}};
        EXPECT_EQ(blend.getName(1), L"Add");
        EXPECT_EQ(blend.getName(2), L"減算");
        System::SelectList script{{0, L"通常"}, {1, L"加算"}};
        const std::wstring listName = L"MyScript";
        script.listName = listName.c_str();
        EXPECT_EQ(script.getName(1), L"Plus");
        EXPECT_EQ(script.getName(0), L"Normal");  // falls back to the effect table
        // The stored name stays untranslated.
        EXPECT_STREQ(script.findName(1), L"加算");
    }
    System::FileName::resetVariableList();
}

}  // namespace
