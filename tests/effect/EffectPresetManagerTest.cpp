/*
 * Checks how preset files are found from their names: the list for one effect, its labels, the
 * path built for a name and label, and the file a reference leads to. Each test fills a new preset
 * folder and calls the static lookups, which resolve "%Preset%" through the shared path variables;
 * these are reset after each test.
 */
#include "effect/EffectPresetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "core/FileName.h"
#include "core/Text.h"

namespace {

namespace fs = std::filesystem;
using Effect::EffectPresetManager;

// A fresh "%Preset%" holding empty files of the given names.
class EffectPresetLookupTest : public testing::Test {
protected:
    void SetUp() override
    {
        install = TestSupport::makeInstallFolder({});
        System::FileName::expandedPath(L"%Preset%/x");
        // Spelled out instead of taken from the expansion, so the lookups must resolve to this
        // very folder to find the files.
        presets = install / "data" / "Preset";
        fs::create_directories(presets);
    }

    // Without the reset the next test could resolve its paths against this test's folder.
    void TearDown() override { System::FileName::resetVariableList(); }

    void files(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            // The char8_t cast makes the path read the name as UTF-8; a plain char name would be
            // taken in the platform's narrow encoding.
            std::ofstream(presets / fs::path(reinterpret_cast<const char8_t*>(name))) << "[Effect.0]\n";
        }
    }

    // With no separator, npos + 1 wraps to 0 and the whole text is kept, so the empty path of a
    // failed lookup gives "".
    std::string nameOf(const std::wstring& path) const
    {
        return System::wideToUtf8(path.substr(path.find_last_of(L"/\\") + 1));
    }

    fs::path install;
    fs::path presets;
};

TEST_F(EffectPresetLookupTest, PresetListReadsThreeAndFourPartNamesInCodeUnitOrder)
{
    // Four of these must be left out: the name with too many parts, the .txt file, the preset of
    // another effect and the one with an empty name.
    files({"ぼかし.b.preset", "ぼかし.x.c.preset", "ぼかし.a.preset", "ぼかし.x.b.preset", "ぼかし.ab.preset",
           "ぼかし.1.2.3.preset", "ぼかし.a.txt", "ぼかし.y.a.preset", "縁取り.z.preset", "ぼかし..preset"});
    const std::vector<EffectPresetManager::PresetEntry> list = EffectPresetManager::getPresetList(L"ぼかし");
    std::vector<std::string> seen;
    for (const auto& entry : list) {
        seen.push_back(System::wideToUtf8(entry.label) + "|" + System::wideToUtf8(entry.name) + "|" + nameOf(entry.path));
    }
    const std::vector<std::string> expected = {
        "|a|ぼかし.a.preset",     "|ab|ぼかし.ab.preset",   "|b|ぼかし.b.preset",
        "x|b|ぼかし.x.b.preset",  "x|c|ぼかし.x.c.preset",  "y|a|ぼかし.y.a.preset",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(EffectPresetManager::getPresetLabelList(L"ぼかし"), (std::vector<std::wstring>{L"x", L"y"}));
    // The preset "a" exists both without a label and under y; the label is reported.
    EXPECT_EQ(EffectPresetManager::findPresetLabel(L"ぼかし", L"a"), L"y");
    EXPECT_EQ(EffectPresetManager::findPresetLabel(L"ぼかし", L"q"), L"");
    EXPECT_EQ(nameOf(EffectPresetManager::getPresetPath(L"ぼかし", L"n", L"")), "ぼかし.n.preset");
    EXPECT_EQ(nameOf(EffectPresetManager::getPresetPath(L"ぼかし", L"n", L"L")), "ぼかし.L.n.preset");
}

TEST_F(EffectPresetLookupTest, ReferencesFindTheLabelledOrUnlabelledPreset)
{
    files({"テキスト.x.b.preset", "テキスト.c.preset", "テキスト.y.c.preset", "テキスト.w.d.preset",
           "テキスト.v.d.preset"});
    // "b" finds the labelled file because no unlabelled one exists, while "c" prefers the
    // unlabelled one. "d" exists under v and w, and v wins as the earlier name. "y.b" does not
    // fall back to x.b.
    const struct Case {
        const wchar_t* reference;
        const char* file;
    } cases[] = {
        {L"x.b", "テキスト.x.b.preset"},
        {L"b", "テキスト.x.b.preset"},
        {L"y.b", ""},
        {L"c", "テキスト.c.preset"},
        {L"y.c", "テキスト.y.c.preset"},
        {L"d", "テキスト.v.d.preset"},
        {L"none", ""},
        {L"../テキスト.c", ""},
        {L"x/b", ""},
        {L"x\\b", ""},
        {L"*", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.reference));
        EXPECT_EQ(nameOf(EffectPresetManager::findPresetFile(L"テキスト", c.reference)), c.file);
    }
    // The explicit length keeps the embedded null. Without it the string would end at "c", which
    // is an existing preset.
    EXPECT_EQ(EffectPresetManager::findPresetFile(L"テキスト", std::wstring(L"c\0x", 3)), L"");
}

}  // namespace
