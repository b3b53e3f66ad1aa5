/*
 * Checks saving and applying effect presets on objects of an edit scene, using the test
 * catalogue's effects. Saving goes from an object and one of its effects through getTargetList,
 * whose check marks decide which items are written, to saveEffectPresetFile. Applying goes from an
 * INI text written by the test through loadMultiEffectPresetFile back into the effect list. The
 * results are read from the file's bytes, the X values, the effect names, the collected error
 * texts and the undo history. Positions count from the input at 0 and its output at 1, so added
 * filters start at 2.
 */
#include "effect/EffectPresetManager.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CatalogFixture.h"
#include "ChildProcess.h"
#include "EditFixture.h"
#include "core/IniFile.h"
#include "core/Text.h"
#include "effect/EffectDefine.h"

namespace {

namespace fs = std::filesystem;
using Effect::EffectPresetManager;

// Binary mode keeps CR LF pairs and a possible byte-order mark visible to the golden comparison; a
// file that cannot be opened yields an empty string.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Presets of objects on the current scene of an edit service, over the test catalogue.
class EffectPresetTest : public Fixture::EditTest {
protected:
    // Diverts the error box into errors, so that a failing load can be checked by its text. The
    // hook holds this and is valid as long as the fixture lives.
    EffectPresetTest() { Effect::effectHooks().showError = [this](const std::wstring& t) { errors.push_back(t); }; }

    // An object of the input, its output and the filters in order.
    std::shared_ptr<Edit::Object> chain(std::int32_t layer, std::initializer_list<const wchar_t*> filters)
    {
        // Creating the object already yields two effects, 文字入力 and 標準描画, so the first name in
        // filters lands at position 2.
        auto object = createObject(L"文字入力", layer, 0, 99);
        for (const wchar_t* filter : filters) {
            object->effects.setEffectByDefine(catalog.get(filter));
        }
        return object;
    }

    static void setX(const std::shared_ptr<Edit::Object>& object, std::size_t position, double value)
    {
        Fixture::numberItem(*object->effects.list.at(position), L"X").setValueAt(value, 0);
    }
    static double xOf(const std::shared_ptr<Edit::Object>& object, std::size_t position)
    {
        return Fixture::numberItem(*object->effects.list.at(position), L"X").getPointValueDouble(0);
    }

    fs::path presetPath(const char* name) const { return catalog.root / "data" / "Preset" / name; }

    // Creates the folder first, because an ofstream does not. The stream is a temporary, closed at
    // the end of its statement, so the file is complete before its path is returned.
    std::wstring writePreset(const char* name, const std::string& text)
    {
        fs::create_directories(presetPath(name).parent_path());
        std::ofstream(presetPath(name), std::ios::binary) << text;
        return System::utf8ToWide(presetPath(name).string());
    }

    Fixture::Catalog catalog;
    std::vector<std::wstring> errors;
};

TEST_F(EffectPresetTest, TheWriterCoversTheScopeWithCheckedItemsOnly)
{
    // テスト補正 stands at both 2 and 4, which tells the number of sections, one per effect, apart from
    // the number of targets, one per name.
    auto object = chain(0, {L"テスト補正", L"テストぼかし", L"テスト補正", L"テスト座標"});
    setX(object, 0, 12.5);
    setX(object, 2, 3);
    const auto& list = object->effects.list;
    // Scope self takes the input together with its output, two sections, but a filter alone. Scope
    // all runs from the chosen effect to the end: from 4 it covers 4 and 5, from 2 it covers 2 to
    // 5. Numbering starts at Effect.0 each time.
    const struct Case {
        const char* name;
        std::size_t from;
        bool scopeAll;
        std::vector<std::string> sections;
    } cases[] = {
        {"input in scope self", 0, false, {"Effect.0", "Effect.1"}},
        {"filter in scope self", 2, false, {"Effect.0"}},
        {"third of five in scope all", 4, true, {"Effect.0", "Effect.1"}},
        {"filter in scope all", 2, true, {"Effect.0", "Effect.1", "Effect.2", "Effect.3"}},
    };
    fs::create_directories(presetPath("x").parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effect::EffectPresetTargetList targets = EffectPresetManager::getTargetList(*object, *list[c.from]);
        const std::wstring path = System::utf8ToWide(presetPath("t.preset").string());
        ASSERT_TRUE(EffectPresetManager::saveEffectPresetFile(path, *object, *list[c.from], c.scopeAll, targets));
        System::IniFile file;
        file.loadFile(path);
        std::vector<std::string> sections;
        for (int n = 0; n < 8; ++n) {
            if (file.hasSection("Effect." + std::to_string(n))) {
                sections.push_back("Effect." + std::to_string(n));
            }
        }
        EXPECT_EQ(sections, c.sections);
        EXPECT_EQ(file.getSection("Preset").findValue("target").text, c.scopeAll ? "all" : "self");
    }

    // Golden bytes: CR LF, no byte-order mark, one target for the two effects of one name,
    // unchecked and row-less items left out.
    Effect::EffectPresetTargetList targets = EffectPresetManager::getTargetList(*object, *list[2]);
    ASSERT_EQ(targets.targets.size(), 3u);  // テスト補正, テストぼかし, テスト座標
    EXPECT_EQ(targets.targets[0].effectName, L"テスト補正");
    EXPECT_TRUE(targets.targets[0].inOwnRange);
    EXPECT_FALSE(targets.targets[1].inOwnRange);
    // Leaves X as the single checked item of テスト補正, so the golden text has one item line and the
    // exclusion stored further down is exactly Y.
    for (auto& item : targets.targets[0].items) {
        item.checked = item.itemName == L"X";
    }
    for (auto& target : targets.targets) {
        for (const auto& item : target.items) {
            EXPECT_NE(item.itemName, L"");
        }
    }
    const fs::path golden = presetPath("g.preset");
    EffectPresetManager::saveEffectPresetFile(System::utf8ToWide(golden.string()), *object, *list[2], false,
                                              targets);
    // The value comes from toString of the item at position 2, so this fixes the layout of the
    // file but not the number format.
    EXPECT_EQ(readBytes(golden), "[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=テスト補正\r\nX=" + Fixture::numberItem(*list[2], L"X").toString() + "\r\n");
    EXPECT_THROW(EffectPresetManager::saveEffectPresetFile(System::utf8ToWide(golden.string()), *object,
                                                           *catalog.get(L"テスト座標").createEffect(), false, targets),
                 std::runtime_error);
    // The exclusions are stored per definition and start the next list unchecked.
    EffectPresetManager::savePresetExclude(targets);
    EXPECT_EQ(catalog.get(L"テスト補正").presetExclude, L"Y");
    const auto again = EffectPresetManager::getTargetList(*object, *list[2]);
    EXPECT_FALSE(again.targets[0].isChecked(L"Y"));
    EXPECT_TRUE(again.targets[0].isChecked(L"X"));
}

TEST_F(EffectPresetTest, AFailedWriteKeepsTheOldFile)
{
    auto object = chain(0, {L"テスト補正"});
    const fs::path path = presetPath("keep.preset");
    writePreset("keep.preset", "old");
    const int status = TestSupport::runChild([&] {
        // Going over RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with the
        // signal ignored the write fails with an error instead, and the save can throw.
        std::signal(SIGXFSZ, SIG_IGN);
        // Eight bytes are fewer than the ten of the [Preset] line with its CR LF, so no complete
        // preset fits. The limit holds for a whole process, hence the child.
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            const auto targets = EffectPresetManager::getTargetList(*object, *object->effects.list[2]);
            EffectPresetManager::saveEffectPresetFile(System::utf8ToWide(path.string()), *object,
                                                      *object->effects.list[2], false, targets);
        } catch (const std::exception&) {
            return 7;
        }
        return 0;
    });
    EXPECT_EQ(status, 7);
    EXPECT_EQ(readBytes(path), "old");
}

TEST_F(EffectPresetTest, ApplyingIsOneUndoStepOverTheSelection)
{
    auto object = chain(0, {L"テスト補正", L"テストぼかし", L"テスト座標", L"映像音声フィルタ"});
    auto same = chain(1, {L"テスト補正"});
    auto other = createObject(L"図形", 2, 0, 99);
    other->effects.setEffectByDefine(catalog.get(L"テスト座標"));
    // Three kinds of selected object: the one the preset is applied to, one with the same effect
    // at position 2, and one with テスト座標 there.
    scene().view.selection.objects = {object, same, other};
    const std::string before = describe();
    const std::wstring path = writePreset("テスト補正.p.preset", "[Preset]\r\ntarget=all\r\n[Effect.0]\r\n"
                                                             "effect.name=テスト補正\r\nX=7\r\n[Effect.1]\r\n"
                                                             "effect.name=テスト座標\r\nX=4\r\n");
    const auto counter = Edit::editCounter.load();
    EffectPresetManager::loadMultiEffectPresetFile(path, object, object->effects.list[2]);
    EXPECT_TRUE(errors.empty());
    EXPECT_GT(Edit::editCounter.load(), counter);
    // Everything after the own range goes first; the further effects are appended.
    EXPECT_EQ(Fixture::effectNames(*object), (std::vector<std::wstring>{L"文字入力", L"標準描画", L"テスト補正", L"テスト座標"}));
    EXPECT_DOUBLE_EQ(xOf(object, 2), 7.00);
    EXPECT_DOUBLE_EQ(xOf(object, 3), 4.00);
    EXPECT_EQ(Fixture::effectNames(*same), (std::vector<std::wstring>{L"文字入力", L"標準描画", L"テスト補正", L"テスト座標"}));
    EXPECT_DOUBLE_EQ(xOf(same, 2), 7.00);
    // The effect at that position is another one: untouched.
    EXPECT_EQ(Fixture::effectNames(*other).size(), 3u);
    ASSERT_TRUE(history().canUndo());
    // A single undo must bring back both changed objects; canUndo being false afterwards shows
    // that no second step was recorded.
    undo.undo();
    EXPECT_FALSE(history().canUndo());
    EXPECT_EQ(describe(), before);
}

TEST_F(EffectPresetTest, FailuresReachTheBoxAndUndoRestoresTheChain)
{
    auto object = chain(0, {L"テスト補正", L"テストぼかし"});
    const std::string before = describe();
    // The target is compared with its case, so All is refused. In the last case the first effect
    // fits and the second is unknown, so the failure comes after a section that matched.
    const struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"different top effect", "[Preset]\r\ntarget=all\r\n[Effect.0]\r\neffect.name=テスト座標\r\n"},
        {"invalid target", "[Preset]\r\ntarget=All\r\n[Effect.0]\r\neffect.name=テスト補正\r\n"},
        {"no target", "[Effect.0]\r\neffect.name=テスト補正\r\n"},
        {"no effect name", "[Preset]\r\ntarget=self\r\n[Effect.0]\r\nX=1\r\n"},
        {"unknown effect later", "[Preset]\r\ntarget=all\r\n[Effect.0]\r\neffect.name=テスト補正\r\n"
                                 "[Effect.1]\r\neffect.name=存在しない\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        const std::wstring path = writePreset("f.preset", c.text);
        EffectPresetManager::loadMultiEffectPresetFile(path, object, object->effects.list[2]);
        EXPECT_EQ(errors, (std::vector<std::wstring>{L"プリセットの読み込みに失敗しました"}));
        // Undoes however many steps the failed load left, none included. The chain must then read
        // as before, which also gives the next case the same start.
        while (history().canUndo()) {
            undo.undo();
        }
        EXPECT_EQ(describe(), before);
    }
}

TEST_F(EffectPresetTest, ScopeSelfNormalisesOnlyWhenEverySectionIsThere)
{
    auto object = chain(0, {L"テストぼかし"});
    setX(object, 0, 1);
    // Two sections for an input: both applied, the output's X too.
    const std::wstring whole = writePreset("w.preset", "[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=文字入力\r\n"
                                                       "X=5\r\n[Effect.1]\r\neffect.name=標準描画\r\nX=6\r\n");
    EffectPresetManager::loadMultiEffectPresetFile(whole, object, object->effects.list[0]);
    EXPECT_DOUBLE_EQ(xOf(object, 0), 5.00);
    EXPECT_DOUBLE_EQ(xOf(object, 1), 6.00);
    // Missing part-way: what came before stays applied.
    const std::wstring part = writePreset("p.preset", "[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=文字入力\r\nX=9\r\n");
    // Effect.1 is absent here: X of the input goes from 5 to 9, the output keeps the 6 of the
    // previous load, and the missing section raises no error.
    EffectPresetManager::loadMultiEffectPresetFile(part, object, object->effects.list[0]);
    EXPECT_DOUBLE_EQ(xOf(object, 0), 9.00);
    EXPECT_DOUBLE_EQ(xOf(object, 1), 6.00);
    EXPECT_EQ(Fixture::effectNames(*object).size(), 3u);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
