/*
 * Writes alias files to disk, loads them through the edit commands, and checks the scene, the undo
 * history, the footer texts and the log afterwards. The fixture catches the footer texts in a
 * list, which stays empty when a load succeeds; a failed load must post one text and leave scene
 * and history as they were. The last test reaches the same commands through the catalog's alias
 * definitions instead of calling them directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "project/CatalogFixture.h"
#include "project/EditFixture.h"
#include "FileText.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "command/EditCommand.h"
#include "effect/AliasDefine.h"
#include "effect/EffectHooks.h"
#include "effect/EffectMenuDefine.h"
#include "project/Group.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ObjectAliasData.h"
#include "project/ProjectHooks.h"

namespace {

using Edit::LayerObjectManager;
using Edit::Object;

using Fixture::effectNames;
using TestSupport::crlf;

// Follows an [Object] header in the tests and gives no frames itself, so the length comes from the
// header or from the default.
const char* const OneEffect = "[Object.0]\neffect.name=テスト座標\n";

// The two commands, with files on disk, the footer texts caught and the log read.
class AliasCommandTest : public Fixture::EditTest {
protected:
    AliasCommandTest()
    {
        hooks->postStatusMessage = [this](const std::wstring& text) { statusTexts.push_back(text); };
        // QV_TEST_TMP must be set, since the null that getenv returns otherwise cannot be made
        // into a path. The tests share this folder, and no test may write missing.object there,
        // because one failure case counts on its absence.
        folder = std::filesystem::path(std::getenv("QV_TEST_TMP")) / "alias";
        std::filesystem::create_directories(folder);
    }

    std::wstring write(const std::string& name, const std::string& text)
    {
        const auto path = folder / name;
        TestSupport::writeText(path, crlf(text));
        return path.wstring();
    }

    Fixture::Catalog catalog;
    System::ScopedHooks<Edit::ProjectHooks> hooks{Edit::projectHooks()};
    std::vector<std::wstring> statusTexts;
    std::filesystem::path folder;
};

TEST_F(AliasCommandTest, OneObjectAliasIsPlacedFocusedAndUndoneInOneStep)
{
    createObject(L"テスト座標", 1, 0, 149);
    scene().view.zoom.setValue(5000);
    // The file has no frame key, so the length comes from the zoom: 800000 / 5000 = 160, which
    // puts the object at 150-310.
    const auto path = write("one.object", std::string("[Object]\nname=n\n") + OneEffect);
    LogCapture log;
    Edit::EditCommand::loadObjectAlias(path, 1, 100);
    // A copy of the list, so the loaded object can still be looked at after undo has taken it off
    // its layer.
    const auto lines = objectsOf(1);
    ASSERT_EQ(lines.size(), 2u);
    const auto& object = lines[1];
    EXPECT_EQ(object->frame.start, 150) << "moved behind the object covering the frame";
    EXPECT_EQ(object->frame.end, 150 + 800000 / 5000) << "the default length, kept while moving";
    EXPECT_EQ(scene().view.focusObject, object);
    EXPECT_EQ(history().steps.size(), 1u);
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_EQ(log.count("INFO|Edit::EditCommand::loadObjectAlias|load object [" + System::wideToUtf8(path) +
                        "] layer=1 frame=100"),
              1);
    undo.undo();
    EXPECT_EQ(objectsOf(1).size(), 1u);
    EXPECT_EQ(object->layer, -1);
}

TEST_F(AliasCommandTest, EffectAliasIsKnownByItsExtensionInAnyCase)
{
    // A section Object does not make an effect alias an object alias.
    const auto path = write("fade.EFFECT", std::string("[Object]\nframe=0,9\n") + OneEffect +
                                               "[Effect.0]\neffect.name=テスト補正\n");
    Edit::EditCommand::loadObjectAlias(path, 3, 10);
    const auto objects = objectsOf(3);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(effectNames(*objects[0]), std::vector<std::wstring>{L"テスト補正"});
    // The default zoom of 10000 gives 800000 / 10000 = 80, so the end is 90; if the frame key
    // under [Object] counted, it would be 19.
    EXPECT_EQ(objects[0]->frame.end, 10 + 80);
    EXPECT_EQ(scene().view.focusObject, objects[0]);
    EXPECT_TRUE(statusTexts.empty());
}

TEST_F(AliasCommandTest, ObjectListIsPastedAtTheTargetLayerBehindWhatIsInTheWay)
{
    createObject(L"テスト座標", 2, 0, 129);
    const auto path = write("two.object", "[0]\nlayer=2\nframe=10,19\ngroup=1\n[0.0]\neffect.name=テスト座標\n"
                                          "[1]\nlayer=4\nframe=15,29\ngroup=1\n[1.0]\neffect.name=テスト補正\n");
    // The file's lowest layer, 2, lands on layer 0 and layer 4 on layer 2, while frame 10 lands on
    // 100. The second object wants 105 but has to go to 130, and the first shifts by the same 25
    // frames, so they stay five frames apart.
    Edit::EditCommand::loadObjectAlias(path, 0, 100);
    ASSERT_EQ(objectsOf(0).size(), 1u);
    ASSERT_EQ(objectsOf(2).size(), 2u);
    const auto first = objectsOf(0)[0];
    const auto second = objectsOf(2)[1];
    // Wanted 100-109 and 105-119; layer 2 is taken up to 129.
    EXPECT_EQ(first->frame.start, 125);
    EXPECT_EQ(first->frame.end, 134);
    EXPECT_EQ(second->frame.start, 130);
    EXPECT_EQ(second->frame.end, 144);
    ASSERT_TRUE(first->group);
    EXPECT_EQ(first->group, second->group);
    EXPECT_EQ(scene().view.focusObject, first);
    EXPECT_EQ(history().steps.size(), 1u);
}

TEST_F(AliasCommandTest, FailuresPostOneTextAndLeaveNothing)
{
    // Gives the scene some content, so a failing load that disturbed existing objects would show
    // in the comparison.
    createObject(L"テスト座標", 0, 0, 99);
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        std::int32_t layer;
    };
    // The first object of a list can be good by itself and must still not remain when the second
    // one fails. In the last case layers 0 and 5 are pasted at MaxLayerIndex - 2, which would put
    // the second object at MaxLayerIndex + 3.
    const Case cases[] = {
        {"missing file", nullptr, nullptr, 0},
        {"bad effect", "bad.object", "[Object]\nframe=0,9\n[Object.0]\neffect.name=無い効果\n", 0},
        {"effect alias without effects", "none.effect", "[Effect.1]\neffect.name=テスト座標\n", 0},
        {"list with a bad second object", "list.object",
         "[0]\nlayer=0\nframe=0,9\n[0.0]\neffect.name=テスト座標\n[1]\nlayer=1\nframe=3\n", 0},
        {"list pasted above layer 0", "high.object", "[0]\nlayer=0\nframe=0,9\n[0.0]\neffect.name=テスト座標\n", -1},
        {"list pasted past the last layer", "deep.object",
         "[0]\nlayer=0\nframe=0,9\n[0.0]\neffect.name=テスト座標\n[1]\nlayer=5\nframe=0,9\n[1.0]\neffect.name=テスト座標\n",
         LayerObjectManager::MaxLayerIndex - 2},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        statusTexts.clear();
        const std::string before = describe();
        const std::size_t steps = history().steps.size();
        const auto path = item.file ? write(item.file, item.text) : (folder / "missing.object").wstring();
        Edit::EditCommand::loadObjectAlias(path, item.layer, 500);
        EXPECT_EQ(statusTexts, std::vector<std::wstring>{L"エイリアスの読み込みに失敗しました"});
        EXPECT_EQ(describe(), before);
        EXPECT_EQ(history().steps.size(), steps);
    }
}

TEST_F(AliasCommandTest, EffectAliasGoesIntoTheSelectedObjectsLikeTheTarget)
{
    const auto path = write("add.effect", "[Effect.0]\neffect.name=テスト座標\nX=2.0\n");
    auto target = createObject(L"文字入力", 0, 0, 99);
    auto like = createObject(L"文字入力", 1, 0, 99);
    auto unlike = createObject(L"テスト補正", 2, 0, 99);
    // The two text objects end up with four effects and the third object with three, so index 3
    // exists only in the first two.
    for (const auto& object : {target, like, unlike}) {
        object->addEffect(L"テスト補正");
        object->addEffect(L"テストぼかし");
        scene().view.selection.addObject(object, scene().layers);
    }
    LogCapture log;
    // The effect passed as the reference is replaced by the one from the file, not joined by it.
    Edit::EditCommand::loadEffectAlias(target, path, target->effects.list[3].get(), true);
    const std::vector<std::wstring> replaced = {L"文字入力", L"標準描画", L"テスト補正", L"テスト座標"};
    EXPECT_EQ(effectNames(*target), replaced);
    EXPECT_EQ(effectNames(*like), replaced) << "the selected object with the same effect at that place";
    EXPECT_EQ(effectNames(*unlike), (std::vector<std::wstring>{L"テスト補正", L"テスト補正", L"テストぼかし"}));
    EXPECT_EQ(history().steps.size(), 1u);
    EXPECT_EQ(log.count("INFO|Edit::EditCommand::loadEffectAlias|load effect [" + System::wideToUtf8(path) +
                        "] layer=0 frame=0"),
              1);

    // Without a reference effect: the selected objects whose first effect is of the same kind.
    Edit::EditCommand::loadEffectAlias(target, path, nullptr, true);
    // The text objects both begin with 文字入力 and grow from four effects to five; the object that
    // begins with テスト補正 keeps its three.
    EXPECT_EQ(effectNames(*target).size(), 5u);
    EXPECT_EQ(effectNames(*like).size(), 5u);
    EXPECT_EQ(effectNames(*unlike).size(), 3u);

    // Each load made one step covering both changed objects, so two undos bring back the original
    // four effects.
    undo.undo();
    undo.undo();
    EXPECT_EQ(effectNames(*target), (std::vector<std::wstring>{L"文字入力", L"標準描画", L"テスト補正", L"テストぼかし"}));
    EXPECT_EQ(effectNames(*like), effectNames(*target));
    EXPECT_TRUE(statusTexts.empty());
}

TEST_F(AliasCommandTest, FailingEffectAliasPutsEveryListBack)
{
    // The first effect exists and the second does not, so the load fails on a file that is partly
    // good, with two objects to restore.
    const auto path = write("half.effect", "[Effect.0]\neffect.name=テスト座標\n[Effect.1]\neffect.name=無い効果\n");
    auto target = createObject(L"文字入力", 0, 0, 99);
    auto like = createObject(L"文字入力", 1, 0, 99);
    scene().view.selection.addObject(target, scene().layers);
    scene().view.selection.addObject(like, scene().layers);
    const std::string before = describe();
    Edit::EditCommand::loadEffectAlias(target, path, nullptr, false);
    EXPECT_EQ(describe(), before);
    EXPECT_EQ(history().steps.size(), 0u);
    EXPECT_EQ(statusTexts, std::vector<std::wstring>{L"エイリアスの読み込みに失敗しました"});
}

// The menu entries of alias files reach the readers through the hooks the program fills.
TEST_F(AliasCommandTest, AliasDefinitionsPlaceThroughTheCommandsInOneStep)
{
    Effect::effectHooks().loadObjectAlias = &Edit::EditCommand::loadObjectAlias;
    Effect::effectHooks().loadEffectAlias = &Edit::EditCommand::loadEffectAlias;
    // Hides the fixture's folder of the same name: reloadAlias looks in the %Alias% folder, not in
    // the one that write uses.
    const auto folder = System::FileName::expandedPath(L"%Alias%");
    std::filesystem::create_directories(folder);
    TestSupport::writeText(std::filesystem::path(folder) / "place.object", crlf(std::string("[Object]\nframe=0,9\n") + OneEffect));
    TestSupport::writeText(std::filesystem::path(folder) / "add.effect", crlf("[Effect.0]\neffect.name=テスト補正\n"));
    // Has to follow the writing of both files, or the definitions looked up below would not be
    // listed.
    catalog.service->reloadAlias();
    Effect::AliasDefine* objectAlias = nullptr;
    Effect::AliasDefine* effectAlias = nullptr;
    // Whatever is not an object alias goes to effectAlias, which relies on the folder holding one
    // file of each kind.
    for (const auto& alias : catalog.service->getAliases()) {
        (alias->kind == Effect::MenuKind::ObjectAlias ? objectAlias : effectAlias) = alias.get();
    }
    ASSERT_NE(objectAlias, nullptr);
    ASSERT_NE(effectAlias, nullptr);

    // The counter must rise by one for each definition call, so the definition and the command it
    // runs count as a single edit.
    const auto counter = Edit::editCounter.load();
    objectAlias->createObject(2, 40, true);
    ASSERT_EQ(objectsOf(2).size(), 1u);
    const auto placed = objectsOf(2)[0];
    EXPECT_EQ(placed->frame.start, 40);
    EXPECT_EQ(effectNames(*placed), std::vector<std::wstring>{L"テスト座標"});
    EXPECT_EQ(history().steps.size(), 1u);
    EXPECT_EQ(Edit::editCounter.load(), counter + 1);

    effectAlias->addToObject(placed, nullptr, false);
    EXPECT_EQ(effectNames(*placed), (std::vector<std::wstring>{L"テスト座標", L"テスト補正"}));
    EXPECT_EQ(history().steps.size(), 2u);
    EXPECT_EQ(Edit::editCounter.load(), counter + 2);
    EXPECT_TRUE(statusTexts.empty());

    undo.undo();
    EXPECT_EQ(effectNames(*placed), std::vector<std::wstring>{L"テスト座標"});
    undo.undo();
    EXPECT_TRUE(objectsOf(2).empty());
}

}  // namespace
