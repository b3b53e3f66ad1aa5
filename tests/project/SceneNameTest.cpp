/*
 * Checks the default scene names, first without any language loaded and then with a small language
 * file written into a test install folder. The setting service is created and told the language
 * before the translate service is constructed, and both end with the inner block.
 */
#include "project/Scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "InstallFolder.h"

namespace {

namespace fs = std::filesystem;

// Default names go through the language table's short names.
TEST(SceneName, TranslatedWhenALanguageIsActive)
{
    EXPECT_EQ(Edit::Scene::makeDefaultName(0), L"Root");
    EXPECT_EQ(Edit::Scene::makeDefaultName(12), L"Scene12");

    TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
    const fs::path languages(System::wideToUtf8(System::FileName::expandedPath(L"%Language%")));
    fs::create_directories(languages);
    // The key Scene appears again under [Menu] with the value x, so a lookup that ignored sections
    // could give x3 instead of シーン3.
    std::ofstream(languages / "Test.vnl2") << "[Name]\nRoot=ルート\nScene=シーン\n[Menu]\nScene=x\n";
    {
        System::Singleton<Setting::SettingService> settings;
        Setting::getUserSettingStore()->getValue("Translate", "Language").text = "Test";
        System::Singleton<Translate::TranslateService> translate;
        ASSERT_TRUE(Translate::TranslateService::isActive());
        EXPECT_EQ(Edit::Scene::makeDefaultName(0), L"ルート");
        EXPECT_EQ(Edit::Scene::makeDefaultName(3), L"シーン3");
        EXPECT_EQ(Edit::Scene(7, 0).name, L"シーン7");
    }
    System::FileName::resetVariableList();
}

}  // namespace
