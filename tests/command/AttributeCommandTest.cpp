/*
 * Runs the attribute commands of EditCommand on small scenes written as text and compares what
 * they leave behind: the scene text, names, flags and ranges, the log lines and the number of undo
 * steps. Most tests list Row values and hand them to check(), which switches to a new scene id,
 * sets the hooks and the preparation step, calls the harness's run() and then reads the live scene
 * through attributes(). The movement tests call run() themselves, because their results sit in
 * effect items that neither text shows. Commands that open a dialog need a dialog driver installed
 * beforehand; the driver records what the dialog shows, types an answer and presses a button.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandHarness.h"
#include "QtApplication.h"
#include "command/EditCommand.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementBase.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"

#include <QDialog>

namespace attribute_command_test {

namespace {

using Edit::EditCommand;

// Gives the full expected log text: line("setGroup", "set group object num=2") becomes
// "INFO|Edit::EditCommand::setGroup|set group object num=2".
std::string line(const char* command, const std::string& message)
{
    return std::string("INFO|Edit::EditCommand::") + command + "|" + message;
}

// An input whose centre is a linked pair of number items.
class CentreInput : public Effect::EffectBase {
public:
    // The group receives the addresses of x and y, so both have to be members of the same object
    // as the group.
    CentreInput()
        : EffectBase(L"テスト中心", Effect::EffectKind::Input, Effect::EffectMedia::Video),
          x(items, L"X", 0.0, -1000.0, 1000.0, 0.1), y(items, L"Y", 0.0, -1000.0, 1000.0, 0.1),
          centre(items, L"中心", {&x, &y})
    {
    }
    // Builds a new effect with the constructor's default values; nothing of this instance's state
    // is carried over.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<CentreInput>(); }

    // Members are initialised in declaration order, so x and y must stay above centre, which is
    // built from pointers to them.
    Effect::EffectItemNumber x;
    Effect::EffectItemNumber y;
    Effect::EffectItemNumberGroup centre;
};

// One case for check(). The tests fill it by position, so a field added or moved in the middle
// shifts the values in the row lists; the defaulted fields at the end may be left out.
struct Row {
    const char* name;
    const char* scene;
    // Runs against the built scene, to give its objects what the scene text cannot express. Empty
    // when the text is enough.
    std::function<void()> prepare;
    std::function<void()> command;
    const char* after;
    // Names, effect flags, layer ranges and layer switches; see attributes().
    const char* attributes;
    // The complete list of expected lines in order; an empty list demands that the command logs
    // nothing.
    std::vector<std::string> log;
    // Undo steps the command must leave. A command may log and still leave 0 steps when it changes
    // nothing.
    std::size_t steps;
    // What the command is told when it asks whether the Ctrl key is down.
    bool ctrl = false;
    std::int32_t cursor = 0;
    // A negative value means the final cursor frame is not compared.
    std::int32_t cursorAfter = -1;
};

class AttributeCommandTest : public CommandTest::CommandHarness {
protected:
    // Runs once before the first test of the suite; the rename and movement tests open Qt dialogs,
    // and Qt widgets cannot exist without an application object.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    // Registration makes the test effects available by name, which is how the tests later ask for
    // them, as in replaceEffects(0, 0, {L"テスト中心"}).
    AttributeCommandTest()
    {
        catalog.service->registerEffect<CentreInput>();
        // An input with a text item.
        catalog.service->registerEffect<Fixture::TestEffect>(
            Fixture::EffectSpec{L"テスト文字", 1, 1, 1, false, false, true});
    }
    // The drivers capture locals of the test body by reference. Those are gone once the fixture is
    // destroyed, so a driver must not stay installed for the next test.
    ~AttributeCommandTest() override { Platform::Ui::setDialogDriver({}); }

    void check(const std::vector<Row>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            // The id is raised before use, so the first row runs in scene 301 and no two rows of a
            // test share a scene id.
            edit.setCurrentScene(++sceneId_, false);
            // Declared inside the loop because the hook below refers to the current row and must
            // not outlive it.
            System::ScopedHooks<Edit::EditCommandHooks> hooks{Edit::editCommandHooks()};
            hooks->isControlKeyDown = [&row] { return row.ctrl; };
            prepare = row.prepare;
            const auto result = run(row.scene, row.command, row.cursor);
            // Cleared so that a later run() in the same test does not repeat this row's
            // preparation.
            prepare = {};
            EXPECT_EQ(result.scene, row.after);
            // Reads the scene as the command left it, so nothing may switch or rebuild the scene
            // between run() and this line.
            EXPECT_EQ(attributes(), row.attributes);
            EXPECT_EQ(result.log, row.log);
            EXPECT_EQ(result.steps, row.steps);
            if (row.cursorAfter >= 0) {
                EXPECT_EQ(result.cursor, row.cursorAfter);
            }
        }
    }

    // "L<layer> <start>" with the object's 'name', each effect's flags ("d"
    // disabled, "l" locked, "." neither) and "r<n>" the layer range of a
    // control object; then "L<n> h/l" for hidden and locked layer entries.
    std::string attributes()
    {
        // Stays empty when there is nothing to report, which is why many rows expect "". Two
        // objects with switches set give, for instance, "L0 0 d. d.; L1 0 d. ..".
        std::string text;
        const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
        for (const auto& entry : scene().layers.entries) {
            for (const auto& object : entry->objects) {
                std::string part;
                // An empty name adds nothing, so renaming an object to an empty name shows as ""
                // in the summary.
                if (!object->name.empty()) {
                    part += " '" + System::wideToUtf8(object->name) + "'";
                }
                std::string flags;
                // Flags are gathered for the whole list but printed only if some effect is
                // disabled or locked. Then the untouched effects appear as ".." too, so a row can
                // tell which effect was switched: "d. .." means the first of two.
                bool any = false;
                for (const auto& effect : object->effects.list) {
                    flags += std::string(" ") + (effect->disable ? "d" : ".") + (effect->lock ? "l" : ".");
                    any = any || effect->disable || effect->lock;
                }
                if (any) {
                    part += flags;
                }
                // The range is read from the first effect, so a control object must have at least
                // one. A range of zero is still written, as "r0".
                if (object->effects.controlObject) {
                    part += " r" + std::to_string(object->effects.list.front()->getLayerRange().value);
                }
                // The layer and start frame are put in front only when the object has something to
                // show.
                if (!part.empty()) {
                    add("L" + std::to_string(object->layer) + " " + std::to_string(object->frame.start) + part);
                }
            }
        }
        // A second pass, so the layer switches follow the objects of all layers in the text.
        for (const auto& entry : scene().layers.entries) {
            const auto& layer = *entry->layer;
            if (layer.hide || layer.lock) {
                add("L" + std::to_string(layer.index) + " " + (layer.hide ? "h" : "") + (layer.lock ? "l" : ""));
            }
        }
        return text;
    }

    // Looked up when the row runs, after its scene is built.
    std::function<std::shared_ptr<Edit::Object>()> at(std::int32_t layer, std::int32_t start)
    {
        return [this, layer, start] { return objectAt(layer, start); };
    }
    // Returns a plain pointer into the object's effect list, valid while the effect stays there.
    // Call it inside the command, after the preparation has added the effects; an index beyond the
    // list throws std::out_of_range.
    Effect::EffectBase* effectOf(std::int32_t layer, std::int32_t start, std::size_t index)
    {
        return objectAt(layer, start)->effects.list.at(index).get();
    }
    // Puts the effects after the object's input.
    void addAfterInput(std::int32_t layer, std::int32_t start, const std::vector<const wchar_t*>& names)
    {
        // Appends to the end of the list, so with a lone input the new effect lands at index 1,
        // the place the tests address with effectOf(0, 0, 1).
        auto& list = objectAt(layer, start)->effects.list;
        for (const auto* name : names) {
            list.push_back(make(name));
        }
    }
    // Swaps the whole effect list without going through a command. Needs at least one name,
    // because the first one decides the controlObject flag, which has to be set by hand here to
    // match the new list.
    void replaceEffects(std::int32_t layer, std::int32_t start, const std::vector<const wchar_t*>& names)
    {
        auto object = objectAt(layer, start);
        object->effects.list.clear();
        for (const auto* name : names) {
            object->effects.list.push_back(make(name));
        }
        object->effects.controlObject = std::wstring(names.front()) == L"グループ制御";
    }
    // Selection summary values follow the effects only when objects are selected again.
    void reselect()
    {
        auto& selection = scene().view.selection;
        // Copied before the selection is reset, since the reset also drops the list being walked.
        const auto objects = selection.objects;
        selection = {};
        for (const auto& object : objects) {
            // Clears the mark left from the earlier selection, so the object is unselected when it
            // is added again.
            object->selected = false;
            selection.addObject(object, scene().layers);
        }
    }

    // Shared by check() and by the tests that call run() directly, so their scenes do not collide.
    std::int32_t sceneId_ = 300;
};

TEST_F(AttributeCommandTest, GroupsAndEffects)
{
    // Layers 0 and 1 get the same second effect and layer 2 a different one, so the rows can show
    // that an object without a matching effect is left alone.
    const auto blurSecond = [this] {
        addAfterInput(0, 0, {L"ぼかし"});
        addAfterInput(1, 0, {L"ぼかし"});
        addAfterInput(2, 0, {L"色調補正"});
    };
    // The effect commands name one object, yet the expected texts show the change in other
    // selected objects as well. Group numbers in the text only tell groups apart: in the row where
    // an old group loses a member, the new pair reads g1 and the object left behind reads g2,
    // though it was g1 before.
    check({
        {"one selected object is not grouped", "L0: 0-9 sel, 20-29 focus", {}, [] { EditCommand::setGroup(); },
         "L0: 0-9 sel, 20-29 focus", "", {}, 0},
        {"the focus object does not count", "L0: 0-9 sel | L1: 0-9 focus", {}, [] { EditCommand::setGroup(); },
         "L0: 0-9 sel | L1: 0-9 focus", "", {}, 0},
        {"grouping leaves the old group its other members", "L0: 0-9 sel g1, 20-29 g1 | L1: 0-9 sel", {},
         [] { EditCommand::setGroup(); }, "L0: 0-9 g1 sel, 20-29 g2 | L1: 0-9 g1 sel", "",
         {line("setGroup", "set group object num=2")}, 1},
        {"ungrouping without targets logs only", "L0: 0-9 g1, 20-29 g1", {}, [] { EditCommand::clearGroup(); },
         "L0: 0-9 g1, 20-29 g1", "", {line("clearGroup", "clear group object")}, 0},
        {"ungrouping the focus object", "L0: 0-9 g1 focus, 20-29 g1", {}, [] { EditCommand::clearGroup(); },
         "L0: 0-9 focus, 20-29 g1", "", {line("clearGroup", "clear group object")}, 1},
        {"an effect before the second reaches objects with that definition there",
         "L0: 0-9 sel | L1: 0-9 sel | L2: 0-9 sel", blurSecond,
         [this] { EditCommand::setEffect(objectAt(0, 0), L"座標", effectOf(0, 0, 1), false); },
         "L0: 0-9 [テスト位置+標準描画+座標+ぼかし] sel | L1: 0-9 [テスト位置+標準描画+座標+ぼかし] sel | L2: 0-9 [テスト位置+色調補正] sel",
         "", {line("setEffect", "set effect [座標] layer=0 frame=0")}, 1},
        {"replace takes each object's own match", "L0: 0-9 sel | L1: 0-9 sel | L2: 0-9 sel", blurSecond,
         [this] { EditCommand::setEffect(objectAt(0, 0), L"座標", effectOf(0, 0, 1), true); },
         "L0: 0-9 [テスト位置+標準描画+座標] sel | L1: 0-9 [テスト位置+標準描画+座標] sel | L2: 0-9 [テスト位置+色調補正] sel", "",
         {line("setEffect", "set effect [座標] layer=0 frame=0")}, 1},
        {"without a reference objects of the same input follow", "L0: 0-9 sel | L1: 0-9 sel | L2: 0-9 av sel", {},
         [this] { EditCommand::setEffect(objectAt(0, 0), L"座標", nullptr, false); },
         "L0: 0-9 [テスト位置+標準描画+座標] sel | L1: 0-9 [テスト位置+標準描画+座標] sel | L2: 0-9 [テスト動画+テスト映像出力] sel",
         "", {line("setEffect", "set effect [座標] layer=0 frame=0")}, 1},
        {"an effect alone, nothing selected", "L0: 0-9 focus | L1: 0-9", {},
         [this] { EditCommand::setEffect(objectAt(0, 0), L"座標", nullptr, false); },
         "L0: 0-9 [テスト位置+標準描画+座標] focus | L1: 0-9", "", {line("setEffect", "set effect [座標] layer=0 frame=0")},
         1},
        {"remove one effect", "L0: 0-9 sel | L1: 0-9 sel", [this] { addAfterInput(0, 0, {L"ぼかし"}); addAfterInput(1, 0, {L"ぼかし"}); },
         [this] { EditCommand::removeEffect(objectAt(1, 0), effectOf(1, 0, 1)); },
         "L0: 0-9 [テスト位置+ぼかし] sel | L1: 0-9 sel", "",
         {line("removeEffect", "remove effect [ぼかし] layer=1 frame=0")}, 1},
    });
}

TEST_F(AttributeCommandTest, UnknownEffectLeavesTheTransactionClosed)
{
    // Built directly instead of through check(), because the exception has to be caught around the
    // command itself.
    build("L0: 0-9 focus");
    EXPECT_THROW(EditCommand::setEffect(objectAt(0, 0), L"存在しない", nullptr, false), std::exception);
    // The throw must not leave an undo group open, and the scene must look as it did before the
    // call.
    EXPECT_FALSE(undo.isGroupOpen());
    EXPECT_EQ(sceneText(), "L0: 0-9 focus");
}

TEST_F(AttributeCommandTest, EnableAndLockSwitches)
{
    // Turns the object on layer 0 into two filter effects, while the object on layer 1 keeps its
    // video input and output from the scene text.
    const auto filterAndMedia = [this] { replaceEffects(0, 0, {L"色調補正", L"ぼかし"}); };
    // The num in the log counts objects, not effects: disabling the pair logs num=2 although three
    // effects change, two of the filter object and one of the media object, and locking it logs
    // num=2 for four effects. With Ctrl the single-object form widens to the selection only if the
    // given object belongs to it. The empty list is spelled as ObjectList because the command also
    // takes a single object.
    check({
        {"a filter object whole, a media object its first effect", "L0: 0-9 | L1: 0-9 av", filterAndMedia,
         [this] { EditCommand::setEnableObject({objectAt(0, 0), objectAt(1, 0)}, false); },
         "L0: 0-9 [色調補正+ぼかし] | L1: 0-9 [テスト動画+テスト映像出力]", "L0 0 d. d.; L1 0 d. ..",
         {line("setEnableObject", "set enable effect num=2 enable=0")}, 1},
        {"an empty list does nothing", "L0: 0-9", {},
         [] { EditCommand::setEnableObject(EditCommand::ObjectList{}, false); },
         "L0: 0-9", "", {}, 0},
        {"Ctrl on a selected object switches the selection", "L0: 0-9 sel | L1: 0-9 sel | L2: 0-9", {},
         [this] { EditCommand::setEnableObject(objectAt(0, 0), false); }, "L0: 0-9 sel | L1: 0-9 sel | L2: 0-9",
         "L0 0 d.; L1 0 d.", {line("setEnableObject", "set enable effect num=2 enable=0")}, 1, true},
        {"without Ctrl only the object", "L0: 0-9 sel | L1: 0-9 sel", {},
         [this] { EditCommand::setEnableObject(objectAt(0, 0), false); }, "L0: 0-9 sel | L1: 0-9 sel", "L0 0 d.",
         {line("setEnableObject", "set enable effect num=1 enable=0")}, 1},
        {"Ctrl on an object outside the selection", "L0: 0-9 sel | L1: 0-9 sel | L2: 0-9", {},
         [this] { EditCommand::setEnableObject(objectAt(2, 0), false); }, "L0: 0-9 sel | L1: 0-9 sel | L2: 0-9",
         "L2 0 d.", {line("setEnableObject", "set enable effect num=1 enable=0")}, 1, true},
        {"Ctrl on the focus object with nothing selected", "L0: 0-9 focus | L1: 0-9", {},
         [this] { EditCommand::setLockObject(objectAt(0, 0), true); }, "L0: 0-9 focus | L1: 0-9", "L0 0 .l",
         {line("setLockObject", "set lock effect num=1 lock=1")}, 1, true},
        {"lock reaches every effect", "L0: 0-9 | L1: 0-9 av", filterAndMedia,
         [this] { EditCommand::setLockObject({objectAt(0, 0), objectAt(1, 0)}, true); },
         "L0: 0-9 [色調補正+ぼかし] | L1: 0-9 [テスト動画+テスト映像出力]", "L0 0 .l .l; L1 0 .l .l",
         {line("setLockObject", "set lock effect num=2 lock=1")}, 1},
        {"Ctrl locks the selection", "L0: 0-9 sel | L1: 0-9 sel", {},
         [this] { EditCommand::setLockObject(objectAt(1, 0), true); }, "L0: 0-9 sel | L1: 0-9 sel",
         "L0 0 .l; L1 0 .l", {line("setLockObject", "set lock effect num=2 lock=1")}, 1, true},
    });
}

TEST_F(AttributeCommandTest, LayerRangesOfControlObjects)
{
    // Returns the preparation step for a row. The layers are captured by value, since the step
    // runs long after this call has returned.
    const auto controls = [this](std::vector<std::int32_t> layers) {
        return [this, layers] {
            for (const auto layer : layers) {
                replaceEffects(layer, 0, {L"グループ制御"});
            }
            // Needed because the effects were swapped after the scene's objects had been selected;
            // adjusting the ranges would otherwise work from an outdated selection summary.
            reselect();
        };
    };
    // The range is the distance to the lowest selected layer. With layers 0, 1 and 3 selected, the
    // control object on layer 0 gets 3 - 0 = 3 and the one on layer 1 gets 3 - 1 = 2. A control
    // object that is itself lowest keeps 0, and then no undo step is left. None of the rows
    // expects a log line.
    check({
        {"control objects reach the lowest selected layer", "L0: 0-9 sel | L1: 0-9 sel | L3: 0-9 sel",
         controls({0, 1}), [] { EditCommand::adjustTargetLayerRange(); },
         "L0: 0-9 [グループ制御] sel | L1: 0-9 [グループ制御] sel | L3: 0-9 sel", "L0 0 r3; L1 0 r2", {}, 1},
        {"a control object on the lowest layer stays", "L0: 0-9 sel | L2: 0-9 sel", controls({2}),
         [] { EditCommand::adjustTargetLayerRange(); }, "L0: 0-9 sel | L2: 0-9 [グループ制御] sel", "L2 0 r0", {},
         0},
        {"only plain objects selected", "L0: 0-9 sel | L2: 0-9 sel", {},
         [] { EditCommand::adjustTargetLayerRange(); }, "L0: 0-9 sel | L2: 0-9 sel", "", {}, 0},
        {"one selected control object", "L0: 0-9 sel | L2: 0-9", controls({0}),
         [] { EditCommand::adjustTargetLayerRange(); }, "L0: 0-9 [グループ制御] sel | L2: 0-9", "L0 0 r0", {}, 0},
    });
}

// Needs QV_BINARY_DIR in the environment, as the path of the style file is built directly from it.
TEST_F(AttributeCommandTest, RenameAsksInTheStringDialog)
{
    struct Answer {
        const char* name;
        const wchar_t* typed;
        // 6 OK, 2 Cancel.
        int button;
        const char* attributes;
        std::vector<std::string> log;
        std::size_t steps;
    };
    // The dialog lays out with the shipped style.
    std::filesystem::copy_file(std::filesystem::path(std::getenv("QV_BINARY_DIR")) / "bin" / "style.conf",
                               catalog.root / "style.conf", std::filesystem::copy_options::overwrite_existing);
    // Must come after the copy, because this is the file it loads.
    System::Singleton<Setting::SettingService>::getInstance()->style.loadFile(L"%AppInstall%/style.conf", true);
    const std::string logged = line("renameObject", "rename object layer=1 frame=20");
    // The object starts as '旧名' each time. Confirming logs the command whatever was typed;
    // cancelling leaves neither a log line nor a step.
    const Answer answers[] = {
        {"a new name", L"新しい名前", 6, "L1 20 '新しい名前'", {logged}, 1},
        {"an empty name is a name", L"", 6, "", {logged}, 1},
        {"the same name logs; undo drops the empty step", L"旧名", 6, "L1 20 '旧名'", {logged}, 0},
        {"cancel", L"捨てる", 2, "L1 20 '旧名'", {}, 0},
    };
    for (const auto& answer : answers) {
        // Filled by the driver while the command runs and compared afterwards. If no dialog opens
        // they stay empty and the checks below fail.
        std::wstring title;
        std::wstring shown;
        std::size_t inputs = 0;
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            title = window.windowTitle().toStdWString();
            const auto controls = Platform::Ui::dialogInputs(window);
            inputs = controls.size();
            // A failed ASSERT returns from this lambda only, before controls[0] would be read; the
            // test itself goes on.
            ASSERT_FALSE(controls.empty());
            // Read before the new text is typed, so it holds what the dialog offered at first: the
            // current name.
            shown = Platform::Ui::controlText(controls[0]);
            Platform::Ui::setControlText(controls[0], answer.typed);
            Platform::Ui::pressDialogCommand(window, answer.button);
        });
        // The old name is set in the preparation step, once the object exists. The scene text
        // stays the same because names appear only in attributes().
        check({{answer.name, "L1: 20-29", [this] { objectAt(1, 20)->name = L"旧名"; },
                [this] { EditCommand::renameObject(objectAt(1, 20)); }, "L1: 20-29", answer.attributes, answer.log,
                answer.steps}});
        EXPECT_EQ(title, L"オブジェクト名を変更");
        EXPECT_EQ(inputs, 1u);
        EXPECT_EQ(shown, L"旧名");
    }
}

TEST_F(AttributeCommandTest, MovementGroupLinkAndSettings)
{
    // Start state of the x and y pair, the command to run and what y must look like afterwards.
    // The toggle field chooses between toggleMovementGroup and setMovementSettings.
    struct Case {
        const char* name;
        bool linked;
        bool fixed;
        bool toggle;
        // After the command.
        bool linkedAfter;
        std::vector<double> yParams;
        std::uint32_t yFlags;
        std::size_t yPoints;
        const char* log;
        // A toggle that changes nothing leaves no step.
        std::size_t steps = 1;
    };
    // The two items start with different parameters, so a copy from x to y can be told from y
    // keeping its own.
    const std::vector<double> xParams{5.0, 6.0};
    const std::vector<double> yOwn{1.0};
    // Toggling a fixed group does not change its link. If it is linked, x is still copied to y and
    // a step is left; if it is unlinked nothing changes, so the command logs but leaves 0 steps.
    const Case cases[] = {
        {"unlinking copies nothing", true, false, true, false, yOwn, 0, 2, "toggle move group layer=0 frame=0"},
        {"linking copies the movement", false, false, true, true, xParams, 3, 4,
         "toggle move group layer=0 frame=0"},
        {"a fixed group keeps its link and still copies", true, true, true, true, xParams, 3, 4,
         "toggle move group layer=0 frame=0"},
        {"a fixed unlinked group stays apart", false, true, true, false, yOwn, 0, 2,
         "toggle move group layer=0 frame=0", 0},
        {"settings reach a linked group", true, false, false, true, {7.0, 8.0}, 0, 2,
         "set movement settings layer=0 frame=0"},
        {"settings stay on an unlinked item", false, false, false, false, {7.0, 8.0}, 0, 2,
         "set movement settings layer=0 frame=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Points into the effect owned by the scene's object. It can be set only in the
        // preparation step, and the command lambda captures it by reference so that it sees the
        // value set there.
        CentreInput* centre = nullptr;
        prepare = [&] {
            replaceEffects(0, 0, {L"テスト中心"});
            centre = static_cast<CentreInput*>(objectAt(0, 0)->effects.list.front().get());
            centre->centre.linked = c.linked;
            centre->centre.fixed = c.fixed;
            // A movement with a point per section point, so the value count follows the object.
            centre->x.movement = catalog.service->findMovement(L"直線移動").movement.get();
            centre->y.movement = centre->x.movement;
            centre->x.movementParams = xParams;
            // Different from the 0 expected for y when nothing is copied, so copied flags show up.
            centre->x.moveFlags = 3;
            // The object runs from 0 to 29 with points at 10 and 20, which gives four values:
            // start, 10, 20 and end. The y item gets two, so a count of 4 afterwards proves the
            // copy.
            centre->x.setValueCount(4);
            centre->y.movementParams = yOwn;
            centre->y.setValueCount(2);
        };
        edit.setCurrentScene(++sceneId_, false);
        const auto result = run("L0: 0-29 @10 @20 focus", [&] {
            if (c.toggle) {
                EditCommand::toggleMovementGroup(objectAt(0, 0), centre->centre, centre->x);
            } else {
                // The settings go to y, so a change in x can come only through the link.
                EditCommand::setMovementSettings(objectAt(0, 0), centre->y, {7.0, 8.0});
            }
        });
        prepare = {};
        const char* command = c.toggle ? "toggleMovementGroup" : "setMovementSettings";
        EXPECT_EQ(result.log, std::vector<std::string>{line(command, c.log)});
        EXPECT_EQ(result.steps, c.steps);
        EXPECT_EQ(centre->centre.linked, c.linkedAfter);
        EXPECT_EQ(centre->y.movementParams, c.yParams);
        EXPECT_EQ(centre->y.moveFlags, c.yFlags);
        EXPECT_EQ(centre->y.points.size(), c.yPoints);
        // The x item changes in one situation, settings applied to a linked group, and then holds
        // 7 and 8. A toggle copies from x and leaves it at 5 and 6.
        const std::vector<double> xAfter = c.linked && !c.toggle ? std::vector<double>{7.0, 8.0} : xParams;
        EXPECT_EQ(centre->x.movementParams, xAfter);
    }
}

// The movement's dialog shows its parameters under its setting names; OK stores
// what was typed through setMovementSettings, Cancel changes nothing.
TEST_F(AttributeCommandTest, MovementSettingDialogEditsTheItemsParameters)
{
    // The log is compared by number of lines here, not by text.
    struct Case {
        const char* name;
        int button;
        std::vector<double> after;
        std::size_t logLines;
    };
    const Case cases[] = {
        {"OK stores the typed values", 6, {4.0, 2.5}, 1},
        {"Cancel keeps them", 2, {1.0, 2.0}, 0},
    };
    // The catalogue's style has no fonts; the number rows need the control font.
    System::Singleton<Setting::SettingService>::getInstance()->font.getValue("Control").text = "12";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> labels;
        std::vector<std::wstring> shown;
        // Records the window title first and then the text of each input, before typing, so the
        // list can be compared in one go with the movement's name, "1" and "2".
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            shown.push_back(window.windowTitle().toStdWString());
            for (QObject* child : window.children()) {
                auto* widget = qobject_cast<QWidget*>(child);
                // Takes the labels whose control id is 0; these are expected to be exactly the
                // parameter names.
                if (widget && widget->inherits("QLabel") && Platform::Ui::controlId(widget) == 0) {
                    labels.push_back(Platform::Ui::controlText(widget));
                }
            }
            const auto inputs = Platform::Ui::dialogInputs(window);
            for (QWidget* input : inputs) {
                shown.push_back(Platform::Ui::controlText(input));
            }
            // Guards the two index accesses. With another number of inputs nothing is typed and
            // the comparison of the shown texts fails instead.
            if (inputs.size() == 2) {
                Platform::Ui::setControlText(inputs[0], L"4");
                Platform::Ui::setControlText(inputs[1], L"2.5");
            }
            Platform::Ui::pressDialogCommand(window, c.button);
        });
        // A reference to the catalogue's own movement, not a copy, so the lent parameters are
        // visible to whatever else uses it until they are put back.
        auto& movement = *catalog.service->findMovement(L"直線移動").movement;
        // The straight movement has no parameters of its own: two are lent for the test.
        const std::vector<std::wstring> savedNames = movement.paramNames;
        const std::vector<double> savedDefaults = movement.defaultParams;
        movement.paramNames = {L"速度", L"加速"};
        movement.defaultParams = {0.0, 0.0};
        CentreInput* centre = nullptr;
        prepare = [&] {
            replaceEffects(0, 0, {L"テスト中心"});
            centre = static_cast<CentreInput*>(objectAt(0, 0)->effects.list.front().get());
            centre->y.movement = &movement;
            centre->y.movementParams = {1.0, 2.0};
        };
        edit.setCurrentScene(++sceneId_, false);
        const auto result =
            run("L0: 0-29 focus", [&] { EditCommand::openMovementSetting(objectAt(0, 0), centre->y); });
        prepare = {};
        // Put back before the checks and before the next case, which saves the names and defaults
        // again and must find the original ones.
        movement.paramNames = savedNames;
        movement.defaultParams = savedDefaults;
        // The driver refers to the labels and texts of this pass, which end with it.
        Platform::Ui::setDialogDriver({});
        EXPECT_EQ(labels, (std::vector<std::wstring>{L"速度", L"加速"}));
        EXPECT_EQ(shown, (std::vector<std::wstring>{movement.name, L"1", L"2"}));
        EXPECT_EQ(centre->y.movementParams, c.after);
        EXPECT_EQ(result.log.size(), c.logLines);
    }
}

TEST_F(AttributeCommandTest, EditTextObjectFocusesOneTextTarget)
{
    // The single selected object is the target, not the focus object. In the second row it loses
    // its selection and the focus stays on layer 1; in the third the focus moves to it from layer
    // 1. None of this logs or leaves an undo step.
    check({
        {"two targets", "L0: 0-9 sel | L1: 0-9 sel", {}, [] { EditCommand::editTextObject(); },
         "L0: 0-9 sel | L1: 0-9 sel", "", {}, 0},
        {"one non-text target only loses the selection", "L0: 0-9 sel | L1: 0-9 focus", {},
         [] { EditCommand::editTextObject(); }, "L0: 0-9 | L1: 0-9 focus", "", {}, 0},
        {"a text target takes the focus", "L0: 0-9 sel | L1: 0-9 focus",
         [this] { replaceEffects(0, 0, {L"テスト文字"}); }, [] { EditCommand::editTextObject(); },
         "L0: 0-9 [テスト文字] focus | L1: 0-9", "", {}, 0},
    });
}

TEST_F(AttributeCommandTest, LayerSwitches)
{
    // Builds a preparation step that places the layer cursor and hides the given layers directly,
    // without a command and so without an undo step of its own.
    const auto cursorLayer = [this](std::int32_t layer, std::vector<std::int32_t> hidden = {}) {
        return [this, layer, hidden] {
            scene().view.cursorLayer = layer;
            for (const auto index : hidden) {
                scene().layers.getEntry(index).layer->hide = true;
            }
        };
    };
    // Serves as both start and result in the visibility rows, because hiding does not appear in
    // the scene text, only in attributes(). Locking appears in both.
    const char* layers = "L0: 0-9 | L1: 0-9 | L2: 0-9";
    // The two single-layer switches clamp the cursor to the existing entries: 5 and 9 act on layer
    // 2, -3 acts on layer 0. Switching the other layers does not clamp: with the cursor on 7 all
    // three layers count as others, so they all hide, or all show if one was hidden already.
    check({
        {"lock below the last entry acts on the last", layers, cursorLayer(5), [] { EditCommand::toggleLayerLock(); },
         "L0: 0-9 | L1: 0-9 | L2 lock: 0-9", "L2 l", {}, 1},
        {"lock above the first entry acts on the first", layers, cursorLayer(-3),
         [] { EditCommand::toggleLayerLock(); }, "L0 lock: 0-9 | L1: 0-9 | L2: 0-9", "L0 l", {}, 1},
        {"visibility of the cursor layer", layers, cursorLayer(1, {1}), [] { EditCommand::toggleLayerVisible(); },
         layers, "", {}, 1},
        {"visibility below the last entry", layers, cursorLayer(9), [] { EditCommand::toggleLayerVisible(); },
         layers, "L2 h", {}, 1},
        {"only the current layer hidden: others hide, it shows", layers, cursorLayer(1, {1}),
         [] { EditCommand::toggleOtherLayersVisible(); }, layers, "L0 h; L2 h", {}, 1},
        {"another layer hidden: all show", layers, cursorLayer(1, {0, 1}),
         [] { EditCommand::toggleOtherLayersVisible(); }, layers, "", {}, 1},
        {"cursor below the last entry: every layer is another", layers, cursorLayer(7),
         [] { EditCommand::toggleOtherLayersVisible(); }, layers, "L0 h; L1 h; L2 h", {}, 1},
        {"cursor below the last entry with one hidden", layers, cursorLayer(7, {2}),
         [] { EditCommand::toggleOtherLayersVisible(); }, layers, "", {}, 1},
    });
}

TEST_F(AttributeCommandTest, CursorFollowsSectionPoints)
{
    enum Direction { Next, Previous };
    struct Move {
        const char* name;
        Direction direction;
        std::int32_t from;
        std::int32_t to;
    };
    // The focus object has four stops: 10, 20, 30 and 40. A cursor outside the object goes to the
    // nearer end whichever direction is asked for, so next from 60 moves back to 40 and previous
    // from 5 moves forward to 10.
    const Move moves[] = {
        {"next from before the object", Next, 5, 10},
        {"next from the start", Next, 10, 20},
        {"next inside a section", Next, 25, 30},
        {"next from the last point", Next, 30, 40},
        {"next from the end does nothing", Next, 40, 40},
        {"next from after the object goes back to the end", Next, 60, 40},
        {"previous from after the object", Previous, 60, 40},
        {"previous from the end", Previous, 40, 30},
        {"previous inside a section", Previous, 25, 20},
        {"previous from a point", Previous, 20, 10},
        {"previous from the last point", Previous, 30, 20},
        {"previous from the start does nothing", Previous, 10, 10},
        {"previous from before the object goes forward to the start", Previous, 5, 10},
    };
    for (const auto& move : moves) {
        const auto command = move.direction == Next ? &EditCommand::moveToNextSectionPoint
                                                    : &EditCommand::moveToPreviousSectionPoint;
        // Taken before check(), so the comparison afterwards covers the whole row.
        const std::uint64_t editsBefore = Edit::editCounter;
        // The longer object on layer 1 has no focus, and its ends at 0 and 100 are not stops: next
        // from 60 goes to 40, not 100.
        Row row{move.name, "L0: 10-40 @20 @30 focus | L1: 0-100", {}, command,
                "L0: 10-40 @20 @30 focus | L1: 0-100", "", {}, 0};
        row.cursor = move.from;
        row.cursorAfter = move.to;
        check({row});
        EXPECT_EQ(Edit::editCounter, editsBefore) << move.name << ": a cursor move is no edit";
    }
    // Without a focus object the cursor must stay at 5, even though the same scene with focus
    // would move it to 10.
    Row none{"no focus object", "L0: 10-40 @20 @30", {}, [] { EditCommand::moveToNextSectionPoint(); },
             "L0: 10-40 @20 @30", "", {}, 0};
    none.cursor = 5;
    none.cursorAfter = 5;
    check({none});
}

}  // namespace

}  // namespace attribute_command_test
