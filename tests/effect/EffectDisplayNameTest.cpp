/*
 * Checks the names and labels shown for an effect before and after a translation service exists.
 * SetUp builds an install folder, writes an English language file and picks that language in the
 * user settings; the test then creates the service and compares the same effect's texts again.
 * Labels are looked up with the effect's name as context, while the name used in files stays
 * untouched.
 */
#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"

#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "InstallFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace effect_display_name_test {

namespace {

namespace fs = std::filesystem;

const wchar_t blurName[] = L"ぼかし";

class Blur : public Effect::EffectBase {
public:
    Blur() : EffectBase(blurName, Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<Blur>(); }

    Effect::EffectItemCheck size{items, L"サイズ", false, true};
    // The part up to "::" is not shown: the label is 透明度 even without translation.
    Effect::EffectItemCheck prefixed{items, L"形::透明度", false, true};
    Effect::EffectItemCheck untranslated{items, L"未訳", false, true};
};

// A settings service over a data folder of the test's own, with an English language file chosen.
class EffectDisplayNameTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
        const fs::path languages(System::wideToUtf8(System::FileName::expandedPath(L"%Language%")));
        fs::create_directories(languages);
        std::ofstream(languages / "English.vnl2") << "[Effect]\nぼかし=Blur\n透明度=Transparency\n"
                                                     "[ぼかし]\nサイズ=Blur size\n";
        settings = std::make_unique<System::Singleton<Setting::SettingService>>();
        // The choice has to stand before the test creates the translation service.
        Setting::getUserSettingStore()->getValue("Translate", "Language").text = "English";
    }

    void TearDown() override
    {
        // Reverse order of creation: the translation service goes while the settings it was built
        // over still exist.
        translate.reset();
        settings.reset();
        System::FileName::resetVariableList();
    }

    std::unique_ptr<System::Singleton<Setting::SettingService>> settings;
    std::unique_ptr<System::Singleton<Translate::TranslateService>> translate;
};

TEST_F(EffectDisplayNameTest, NamesAndLabelsFollowTheLanguage)
{
    Blur effect;
    EXPECT_EQ(effect.getDisplayName(), L"ぼかし");
    EXPECT_EQ(effect.size.getDisplayLabel(effect.name), L"サイズ");
    EXPECT_EQ(effect.prefixed.getDisplayLabel(effect.name), L"透明度");

    translate = std::make_unique<System::Singleton<Translate::TranslateService>>();
    ASSERT_TRUE(Translate::TranslateService::isActive());
    EXPECT_EQ(effect.getDisplayName(), L"Blur");
    EXPECT_EQ(effect.size.getDisplayLabel(effect.name), L"Blur size");
    // 透明度 stands only in the [Effect] section, so it is found there although [ぼかし] has no such
    // key. 未訳 is in neither and comes back unchanged.
    EXPECT_EQ(effect.prefixed.getDisplayLabel(effect.name), L"Transparency");
    EXPECT_EQ(effect.untranslated.getDisplayLabel(effect.name), L"未訳");
    // The key in files stays the whole name.
    EXPECT_EQ(effect.prefixed.name, L"形::透明度");
}

}  // namespace

}  // namespace effect_display_name_test
