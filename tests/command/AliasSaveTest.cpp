/*
 * Saves objects and effects as alias files through the edit commands, compares the bytes written,
 * and loads files back to see what survives. Dialogs and message boxes are answered by callbacks
 * the fixture sets: a dialog takes the next prepared answer, a box gets one fixed result, and
 * titles, opening names and box texts are recorded. A test therefore fills the answers before it
 * calls a command that opens the dialog. The callbacks are shared state that points into the
 * fixture, so the destructor removes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileText.h"
#include "project/IniOutsideCheck.h"
#include "QtApplication.h"
#include "command/EditCommand.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Text.h"
#include "core/ScopedHooks.h"
#include "dialog/AliasDialog.h"
#include "effect/EffectService.h"
#include "platform/os/PosixFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "project/CatalogFixture.h"
#include "project/EditFixture.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/Scene.h"

// After the program's headers: the toolkit's keyword macros would rename their members.
#include <QComboBox>
#include <QDialog>

namespace {

namespace fs = std::filesystem;

using Fixture::effectNames;

// One run of the alias dialog: what it showed and how it is answered.
struct DialogAnswer {
    std::wstring name;
    std::wstring label;
    // 6 accepts, 2 cancels.
    int button = 6;
};

// The save commands with the real alias dialog, answered in turn, and the real
// boxes, answered by the sink.
class AliasSaveTest : public Fixture::EditTest {
protected:
    // Qt widgets cannot be created before the application object exists, so it has to be there
    // before the first dialog opens.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    AliasSaveTest()
    {
        // The dialog lays out with the shipped style.
        fs::copy_file(fs::path(std::getenv("QV_BINARY_DIR")) / "bin" / "style.conf", catalog.root / "style.conf",
                      fs::copy_options::overwrite_existing);
        // Reads the copy made just above, so the two steps cannot be swapped.
        System::Singleton<Setting::SettingService>::getInstance()->style.loadFile(L"%AppInstall%/style.conf", true);
        Platform::Ui::setDialogDriver([this](QDialog& window) {
            titles.push_back(window.windowTitle().toStdWString());
            const auto inputs = Platform::Ui::dialogInputs(window);
            // A dialog without exactly two inputs, or one more than was prepared for, fails the
            // test and is cancelled, so that the command does not keep waiting for an answer.
            if (inputs.size() != 2u || next >= answers.size()) {
                ADD_FAILURE() << "unexpected dialog: inputs " << inputs.size() << ", answer " << next;
                Platform::Ui::pressDialogCommand(window, 2);
                return;
            }
            // Read before the answer is typed, so it holds the name the dialog opened with.
            shown.push_back(Platform::Ui::controlText(inputs[0]));
            const DialogAnswer& answer = answers[next++];
            Platform::Ui::setControlText(inputs[0], answer.name);
            Platform::Ui::setControlText(inputs[1], answer.label);
            Platform::Ui::pressDialogCommand(window, answer.button);
        });
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return confirmAnswer;
        });
    }
    ~AliasSaveTest() override
    {
        // This also drops callbacks that a test has put in place of the constructor's, which refer
        // to that test's locals.
        Platform::Ui::setDialogDriver({});
        Platform::Ui::setMessageBoxSink({});
    }

    // Resolves a name in the %Alias% folder, where the saves made through the dialog put their
    // files.
    static fs::path aliasPath(const std::wstring& file)
    {
        return Platform::Os::toFileSystemPath(System::FileName::expandedPath(L"%Alias%/" + file));
    }

    // Sets X to 12.5, so a value that really went through the file can be recognised after
    // loading.
    std::shared_ptr<Edit::Object> filter(std::int32_t layer, std::int32_t start, std::int32_t end)
    {
        auto object = createObject(L"テスト座標", layer, start, end);
        Fixture::numberItem(*object->effects.list.front(), L"X").setValueAt(12.5, 0);
        return object;
    }

    Fixture::Catalog catalog;
    std::vector<DialogAnswer> answers;
    std::size_t next = 0;
    std::vector<std::wstring> titles;
    std::vector<std::wstring> shown;
    std::vector<std::wstring> boxes;
    int confirmAnswer = Platform::Ui::kResultOk;
};

TEST_F(AliasSaveTest, OneObjectKeepsItsFramesAndRoundTrips)
{
    auto object = filter(2, 10, 59);
    // The point at frame 30 lies 20 frames after the start. The file lists it as the absolute
    // frame 30, while the object keeps the offset 20.
    object->addSection(30, {});
    object->name = L"名前";
    object->camera = false;
    const fs::path path = aliasPath(L"one.object");
    Edit::EditCommand::saveObjectAliasFile(System::utf8ToWide(path.string()), {object});
    const std::string bytes = TestSupport::readText(path);
    // Searching backwards from position 0 can match only at the very start, so this also fixes the
    // order of the keys. camera=0 is there because the camera was switched off; the objects of the
    // next test, left as created, have no such line.
    EXPECT_EQ(bytes.rfind("[Object]\r\nframe=10,30,59\r\ncamera=0\r\nname=名前\r\n[Object.0]\r\neffect.name=テスト座標\r\n",
                          0),
              0u)
        << bytes;
    TestSupport::expectIniOutsideCheck(path);

    // Loaded where another object starts inside its length, it moves on whole to the next gap.
    createObject(L"テスト座標", 5, 100, 119);
    // The alias is 50 frames long and would cover 90-139, but 100-119 is taken and only ten frames
    // are free before it. It goes to 120-169 uncut, and the offset of 20 puts its section point at
    // 140.
    Edit::EditCommand::loadObjectAlias(System::utf8ToWide(path.string()), 5, 90);
    const auto loaded = objectsOf(5);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1]->frame.start, 120);
    EXPECT_EQ(loaded[1]->frame.end, 169);
    EXPECT_EQ(loaded[1]->frame.sectionOffsets, std::vector<std::int32_t>{20});
    EXPECT_EQ(loaded[1]->name, L"名前");
    EXPECT_FALSE(loaded[1]->camera);
    EXPECT_EQ(Fixture::numberItem(*loaded[1]->effects.list.front(), L"X").getPointValueDouble(0), 12.5);
}

TEST_F(AliasSaveTest, SeveralObjectsKeepLayersAndGroupsAndLoadIntoANewGroup)
{
    auto a = filter(4, 0, 9);
    auto b = filter(5, 5, 19);
    auto c = filter(6, 10, 29);
    const auto group = std::make_shared<Edit::Group>();
    a->setGroup(group);
    c->setGroup(group);
    const fs::path path = aliasPath(L"three.object");
    Edit::EditCommand::saveObjectAliasFile(System::utf8ToWide(path.string()), {a, b, c});
    const std::string bytes = TestSupport::readText(path);
    // The layers are written as they were, not counted from the lowest. The middle text runs from
    // the frames straight to [1.0], so an object without a group must write no group key.
    for (const char* expected : {"[0]\r\nlayer=4\r\nframe=0,9\r\ngroup=1\r\n[0.0]\r\neffect.name=テスト座標\r\n",
                                 "[1]\r\nlayer=5\r\nframe=5,19\r\n[1.0]\r\n",
                                 "[2]\r\nlayer=6\r\nframe=10,29\r\ngroup=1\r\n[2.0]\r\n"}) {
        EXPECT_NE(bytes.find(expected), std::string::npos) << expected << "\n" << bytes;
    }
    TestSupport::expectIniOutsideCheck(path);

    // Layers 4, 5 and 6 land on 1, 2 and 3, and frame 0 lands on 100, so the objects cover
    // 100-109, 105-119 and 110-129.
    Edit::EditCommand::loadObjectAlias(System::utf8ToWide(path.string()), 1, 100);
    const auto first = objectsOf(1);
    const auto second = objectsOf(2);
    const auto third = objectsOf(3);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(first[0]->frame.start, 100);
    EXPECT_EQ(second[0]->frame.start, 105);
    EXPECT_EQ(third[0]->frame.end, 129);
    ASSERT_TRUE(first[0]->group);
    EXPECT_EQ(first[0]->group, third[0]->group);
    EXPECT_NE(first[0]->group, group) << "a new group";
    EXPECT_FALSE(second[0]->group);
    EXPECT_EQ(history().steps.size(), 1u);
}

TEST_F(AliasSaveTest, WholeObjectHasNoFramesAndTakesTheDefaultLength)
{
    auto object = filter(0, 10, 59);
    answers = {{L"whole", L"", 6}};
    // Saving the whole object leaves out its frames 10-59, so a later load has to work out a
    // length from the zoom.
    Edit::EditCommand::saveObjectAlias(*object);
    ASSERT_EQ(titles, std::vector<std::wstring>{L"エイリアスを作成 - 全体"});
    const fs::path path = aliasPath(L"whole.object");
    const std::string bytes = TestSupport::readText(path);
    EXPECT_EQ(bytes.rfind("[Object]\r\n[Object.0]\r\neffect.name=テスト座標\r\n", 0), 0u) << bytes;
    TestSupport::expectIniOutsideCheck(path);

    struct Case {
        std::int32_t zoom;
        std::int32_t frame;
        // -1 when no object follows the loaded one.
        std::int32_t nextStart;
        std::int32_t end;
    };
    // The distance from start to end is 800000 / zoom: 80 gives 280 and 160 gives 560. The last
    // case would end at 680, but an object starts at 650, so the new one is shortened to 649; an
    // alias with frames of its own moves on instead.
    const Case cases[] = {
        {10000, 200, -1, 280},  // 81 frames at the default zoom
        {5000, 400, -1, 560},
        {10000, 600, 650, 649},  // cut before the next object
    };
    // Layer 0 holds the source object, and a layer for each case keeps the loaded objects out of
    // each other's way.
    std::int32_t layer = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        scene().view.zoom.setValue(c.zoom);
        if (c.nextStart >= 0) {
            createObject(L"テスト座標", layer, c.nextStart, c.nextStart + 9);
        }
        Edit::EditCommand::loadObjectAlias(System::utf8ToWide(path.string()), layer, c.frame);
        const auto objects = objectsOf(layer);
        ASSERT_FALSE(objects.empty());
        EXPECT_EQ(objects.front()->frame.start, c.frame);
        EXPECT_EQ(objects.front()->frame.end, c.end);
        ++layer;
    }
}

TEST_F(AliasSaveTest, EffectAliasSavesOneSectionAndLoadsByItsExtension)
{
    auto object = filter(0, 0, 9);
    answers = {{L"座標", L"", 6}};
    Edit::EditCommand::saveEffectAlias(*object->effects.list.front());
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], L"エイリアスを作成 - " + object->effects.list.front()->getDisplayName());
    const fs::path path = aliasPath(L"座標.effect");
    EXPECT_EQ(TestSupport::readText(path).rfind("[Effect.0]\r\neffect.name=テスト座標\r\n", 0), 0u);
    TestSupport::expectIniOutsideCheck(path);

    // The same file under an extension in capitals is still an effect alias.
    const fs::path upper = path.parent_path() / "upper.EFFECT";
    fs::copy_file(path, upper);
    // The file goes through the object command although it holds only an effect, so the extension
    // has to choose the reader, and a new object is made from the effect.
    Edit::EditCommand::loadObjectAlias(System::utf8ToWide(upper.string()), 3, 0);
    ASSERT_EQ(objectsOf(3).size(), 1u);
    EXPECT_EQ(effectNames(*objectsOf(3).front()).front(), L"テスト座標");
}

// An existing name asks; Cancel shows the dialog again with the typed name; OK
// overwrites, lists the alias again and gives it the label.
TEST_F(AliasSaveTest, ExistingNameAsksAndCancelReopensTheDialog)
{
    auto object = filter(0, 0, 9);
    scene().view.selection.addObject(object, scene().layers);
    // Holds no frames, so finding frame=0,9 later proves that the file was overwritten.
    TestSupport::writeText(aliasPath(L"taken.object"), "[Object]\r\n");
    // One answer for each time the dialog opens: refusing to overwrite brings it back, which uses
    // up the second.
    answers = {{L"taken", L"集", 6}, {L"taken", L"集", 6}};
    confirmAnswer = Platform::Ui::kResultCancel;
    std::size_t runs = 0;
    Platform::Ui::setMessageBoxSink([&](const Platform::Ui::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        // The first question is refused, the second accepted.
        return ++runs == 1 ? Platform::Ui::kResultCancel : Platform::Ui::kResultOk;
    });
    Edit::EditCommand::saveSelectedObjectAlias();
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"エイリアスを作成 - オブジェクト", L"エイリアスを作成 - オブジェクト"}));
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"", L"taken"})) << "the typed name comes back";
    EXPECT_EQ(boxes, (std::vector<std::wstring>(2, L"同名のエイリアスが存在しています\n上書きしますか？")));
    EXPECT_NE(TestSupport::readText(aliasPath(L"taken.object")).find("frame=0,9"), std::string::npos);
    const Effect::AliasDefine* listed = nullptr;
    for (const auto& alias : catalog.service->getAliases()) {
        // Looked up after the save without a reload by the test, so the command itself must have
        // listed the alias and set its label.
        if (alias->aliasName == L"taken") {
            listed = alias.get();
        }
    }
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->label, L"集");

    // Cancelling the dialog writes nothing.
    answers.push_back({L"other", L"", 2});
    Edit::EditCommand::saveSelectedObjectAlias();
    EXPECT_FALSE(fs::exists(aliasPath(L"other.object")));
}

TEST_F(AliasSaveTest, FailedSaveShowsTheErrorBox)
{
    auto object = filter(0, 0, 9);
    // A folder where the file should go cannot be replaced by the file.
    const fs::path blocked = aliasPath(L"blocked.object");
    // The inner folder keeps blocked.object from being empty, as a directory with content is
    // neither removed by a plain delete nor overwritten by a rename.
    fs::create_directories(blocked / "inside");
    Edit::EditCommand::saveObjectAliasFile(System::utf8ToWide(blocked.string()), {object});
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"エイリアスの保存に失敗しました"});
    EXPECT_TRUE(fs::is_directory(blocked));
}

// The name list shows the definitions under the label box's text, also after it changes.
TEST_F(AliasSaveTest, NameListFollowsTheLabelText)
{
    catalog.get(L"テスト補正").label = L"色";
    catalog.get(L"テストぼかし").label = L"色";
    // The lower order comes first, so テストぼかし at -3 precedes テスト補正 at -2, the reverse of the
    // sequence in which they are set here.
    catalog.get(L"テスト補正").order = -2;
    catalog.get(L"テストぼかし").order = -3;
    std::vector<std::vector<std::wstring>> lists;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        const auto inputs = Platform::Ui::dialogInputs(window);
        // Null both for a wrong number of inputs and for a first input that is no combo box, so
        // one check covers both.
        auto* names = inputs.size() == 2u ? qobject_cast<QComboBox*>(inputs[0]) : nullptr;
        if (names == nullptr) {
            ADD_FAILURE() << "no name box";
            Platform::Ui::pressDialogCommand(window, 2);
            return;
        }
        for (const wchar_t* label : {L"色", L"無い", L""}) {
            Platform::Ui::setControlText(inputs[1], label);
            // The popup is opened after each label change, so the entries are read as they stand
            // once a user has dropped the list down.
            names->showPopup();
            names->hidePopup();
            std::vector<std::wstring> list;
            for (int i = 0; i < names->count(); ++i) {
                list.push_back(names->itemText(i).toStdWString());
            }
            lists.push_back(list);
        }
        EXPECT_EQ(Platform::Ui::controlText(inputs[0]), L"typed") << "refilling keeps the typed name";
        Platform::Ui::pressDialogCommand(window, 2);
    });
    // Shown directly and not through a save command, so the result of show and the two strings can
    // be checked.
    Dialog::AliasDialog dialog(L"オブジェクト");
    std::wstring name = L"typed";
    std::wstring label = L"before";
    // The label box was emptied last, yet label must still read as before: cancelled input does
    // not reach the caller.
    EXPECT_FALSE(dialog.show(name, label));
    EXPECT_EQ(name, L"typed");
    EXPECT_EQ(label, L"before") << "Cancel leaves the strings";
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0], (std::vector<std::wstring>{L"テストぼかし", L"テスト補正"})) << "in menu order";
    EXPECT_TRUE(lists[1].empty());
    // An empty label box: the definitions without a label.
    const auto& unlabelled = lists[2];
    EXPECT_NE(std::find(unlabelled.begin(), unlabelled.end(), L"テスト座標"), unlabelled.end());
    EXPECT_EQ(std::find(unlabelled.begin(), unlabelled.end(), L"テスト補正"), unlabelled.end());
}

}  // namespace
