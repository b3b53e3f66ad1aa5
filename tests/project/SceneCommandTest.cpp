/*
 * Runs the scene commands of the edit service and checks what they leave behind: scene order,
 * current scene, visit history, reported current-scene ids, questions asked and info lines logged.
 * Answers are queued in the dialog fakes before a command, which takes them when it asks. Short
 * scenarios sit in one table run by a parameterized test; the tests after it look closely at
 * dialog fields, menus, files and tool tips. Set-up comes first and the log capture starts last,
 * so that preparation does not show up in the expected lines.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DialogFakes.h"
#include "EditFixture.h"
#include "FileFixture.h"
#include "FileText.h"
#include "core/LogCapture.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"

namespace fs = std::filesystem;

namespace {

// An effect that points at a scene, as scene objects do.
class ReferenceEffect : public Effect::EffectBase {
public:
    ReferenceEffect(std::uint8_t kind, std::int32_t reference, bool disabled)
        : EffectBase(L"参照試験", kind, Effect::EffectMedia::Video), reference(reference)
    {
        disable = disabled;
    }
    std::int32_t getReferenceSceneIndex() const override { return reference; }
    // Builds from the present disable value rather than the constructor argument, so a flag
    // changed later is carried into the new effect.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<ReferenceEffect>(kind, reference, disable); }

    std::int32_t reference;
};

// The menu as the popup would show it, with each item's command kept.
class RecordingMenu : public Edit::MenuSink {
public:
    struct Item {
        std::wstring text;
        std::function<void()> command;
        bool enabled;
    };
    // Keeps the command without calling it, so a test can compare the whole menu first and then
    // trigger one item through run.
    void insertItem(const std::wstring& text, std::function<void()> command, bool enabled) override
    {
        items.push_back({text, std::move(command), enabled});
    }
    // A separator has no command, so "-" must not be passed to run: calling an empty std::function
    // throws. It counts as enabled to keep texts from adding a suffix to it.
    void insertSeparator() override { items.push_back({L"-", nullptr, true}); }

    std::vector<std::wstring> texts() const
    {
        std::vector<std::wstring> result;
        for (const auto& item : items) {
            result.push_back(item.text + (item.enabled ? L"" : L" (disabled)"));
        }
        return result;
    }
    // Matches the bare text, without the " (disabled)" suffix of texts, and takes the first hit.
    // The enabled flag is not looked at, so a disabled item would run as well. An unknown text
    // fails the test but lets it go on.
    void run(const std::wstring& text) const
    {
        for (const auto& item : items) {
            if (item.text == text) {
                item.command();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << System::wideToUtf8(text);
    }

    std::vector<Item> items;
};

// The default numbers equal those of a newly made scene, so a case that cares about the name alone
// can pass just that. Background and output fields keep whatever SceneDialogValues starts with.
Edit::SceneDialogValues dialogValues(const std::wstring& name, std::int32_t width = 1920, std::int32_t height = 1080,
                                     std::int32_t rate = 30, std::int32_t scale = 1, std::int32_t audioRate = 44100)
{
    Edit::SceneDialogValues values;
    values.name = name;
    values.width = width;
    values.height = height;
    values.videoRate = rate;
    values.videoScale = scale;
    values.audioRate = audioRate;
    return values;
}

class SceneCommandTest : public Fixture::EditTest {
public:
    SceneCommandTest()
    {
        // The listener captures this, and the event service is a singleton that does not belong to
        // the fixture. The destructor therefore unsubscribes under the same key; otherwise a later
        // event would call into a destroyed fixture.
        eventService().currentSceneListeners.subscribe(this, [this](int id) { reported.push_back(id); });
    }
    ~SceneCommandTest() override { eventService().currentSceneListeners.unsubscribe(this); }

    static Event::EventService& eventService() { return *System::Singleton<Event::EventService>::getInstance(); }

    // Scenes after the root in display order; `current` becomes current without a visit.
    void makeScenes(const std::vector<std::int32_t>& ids, std::int32_t current = 0)
    {
        // The root comes first so that it leads the display order; the rest follow in the order
        // given, so {3, 1, 2} shows as 0, 3, 1, 2. Scenes that already exist are kept as they are,
        // which lets a test call this again to return to the root.
        edit.project.getOrCreateScene(0);
        for (auto id : ids) {
            edit.project.getOrCreateScene(id);
        }
        {
            // The inner braces end the update section before reported is cleared, so whatever the
            // switch reports, during the section or at its end, stays out of the test's record.
            auto section = edit.beginUpdateSection();
            edit.setCurrentScene(current, false);
        }
        reported.clear();
    }

    // Puts an object on layer 0 from frame 0 to end. The scene must exist, since the result of
    // findScene is used unchecked. A second call on the same scene adds a further object: the copy
    // test finds it at index 1.
    std::shared_ptr<Edit::Object> fill(std::int32_t id, std::int32_t end = 10)
    {
        auto& layers = edit.project.findScene(id)->layers;
        const std::size_t position = layers.addObject(0, 0, end);
        layers.updateLayerObjectList();
        return layers.entries[0]->objects[position];
    }

    // "id:name" of every scene in display order.
    std::string order() const
    {
        // An empty name leaves just the colon, so renaming scene 1 to nothing reads "0:Root 1:
        // 2:Scene2".
        std::string text;
        for (const auto& scene : edit.project.getSceneList()) {
            text += (text.empty() ? "" : " ") + std::to_string(scene->id) + ":" + System::wideToUtf8(scene->name);
        }
        return text;
    }

    // Writes the ids newest first, each with a trailing space, then the position: a visit from 0
    // to 2 reads "2 0 @0" and an empty history "@0".
    std::string history() const
    {
        std::string text;
        for (auto id : edit.project.sceneHistory) {
            text += std::to_string(id) + " ";
        }
        return text + "@" + std::to_string(edit.project.sceneHistoryPosition);
    }

    // Info lines as "source|message": the file layer's own verbose and error lines are not the commands'.
    std::vector<std::string> logLines() const
    {
        // startLog must have run before, because an empty optional is dereferenced here. The line
        // type is compared by address with the INFO object.
        std::vector<std::string> lines;
        for (const auto& line : log->snapshot()) {
            if (line.type == &System::Log::INFO) {
                lines.push_back(line.source + "|" + line.message);
            }
        }
        return lines;
    }

    // Replaces a capture that is already there, so logLines then covers what was logged since the
    // latest call.
    void startLog() { log.emplace(); }

    Fixture::FileServices files;
    Fixture::DialogFakes dialogs;
    std::optional<LogCapture> log;
    std::vector<int> reported;
};

// ---------------------------------------------------------------------------

struct CommandCase {
    // Designated initializers have to follow the declaration order, so a new field goes where the
    // cases can name it in sequence. Fields left out are still compared: no asked means that no
    // question may appear, no log that no info line may. order and historyAfter have to be given,
    // since their real texts are not empty.
    const char* name{};
    std::vector<std::int32_t> scenes{};
    std::vector<std::int32_t> filled{};
    std::int32_t current = 0;
    std::deque<std::int32_t> history{};
    // Index of the current scene in history, where 0 is the newest. Stepping moves this index and
    // leaves the queue alone: from 3 in {3, 2, 1, 0} with scene 2 deleted, the previous step lands
    // on 1 at position 2, and the next step from there returns to 3 at position 0.
    std::int32_t position = 0;
    std::function<bool(Edit::EditService&)> command{};
    std::deque<bool> confirms{};
    std::deque<std::optional<std::wstring>> inputs{};
    std::deque<std::optional<Edit::SceneDialogValues>> sceneAnswers{};
    // Expected.
    bool result = true;
    std::string order{};
    // After deleting the current scene this is its successor in display order, or its predecessor
    // if it was last: of 0, 1, 2, deleting 1 gives 2 and deleting 2 gives 1.
    std::int32_t newCurrent = 0;
    // A deleted id may stay in the queue: deleting the current scene 2 in favour of 1 gives "1 2
    // @0". The stepping commands pass over such ids.
    std::string historyAfter{};
    // Holds the id of the scene that is current when the event fires, not of the scene that was
    // changed. Renaming scene 1 while the root is current therefore reports 0.
    std::vector<int> reported{};
    std::vector<std::wstring> asked{};
    std::vector<std::string> log{};
};

// Adapts a command without a result to the table's bool signature by returning true, which matches
// the default of result. The create cases skip this wrapper, because their own return value is
// under test.
template <class F>
std::function<bool(Edit::EditService&)> run(F f)
{
    return [f](Edit::EditService& e) {
        f(e);
        return true;
    };
}

const std::vector<CommandCase>& commandCases()
{
    // Built on the first call, because the suite instantiation below already asks for the size
    // while static objects are being set up. As an example of a row, a visit after stepping back:
    // with {3, 2, 1, 0} at position 2, scene 1 is current; going to 2 drops the 3 and 2 ahead of
    // it and puts 2 in front, giving "2 1 0 @0".
    static const std::vector<CommandCase> cases = {
        {.name = "UpdateRecordsTheVisit", .scenes = {1, 2},
         .command = run([](auto& e) { e.updateScene(2); }),
         .order = "0:Root 1:Scene1 2:Scene2", .newCurrent = 2, .historyAfter = "2 0 @0", .reported = {2},
         .log = {"Edit::EditService::updateScene|set current scnene [Scene2](2)"}},
        {.name = "UpdateAfterSteppingBackDropsTheForwardPart", .scenes = {1, 2, 3}, .current = 1,
         .history = {3, 2, 1, 0}, .position = 2,
         .command = run([](auto& e) { e.updateScene(2); }),
         .order = "0:Root 1:Scene1 2:Scene2 3:Scene3", .newCurrent = 2, .historyAfter = "2 1 0 @0", .reported = {2},
         .log = {"Edit::EditService::updateScene|set current scnene [Scene2](2)"}},
        {.name = "RenameTakesTheEnteredText", .scenes = {1, 2},
         .command = run([](auto& e) { e.renameScene(1); }), .inputs = {L"Intro"},
         .order = "0:Root 1:Intro 2:Scene2", .historyAfter = "@0", .reported = {0},
         .asked = {L"input:シーン名を変更|Scene1"},
         .log = {"Edit::EditService::renameScene|update scnene name [Intro](1)"}},
        {.name = "RenameToEmptyIsAccepted", .scenes = {1, 2}, .current = 2,
         .command = run([](auto& e) { e.renameScene(1); }), .inputs = {L""},
         .order = "0:Root 1: 2:Scene2", .newCurrent = 2, .historyAfter = "@0", .reported = {2},
         .asked = {L"input:シーン名を変更|Scene1"},
         .log = {"Edit::EditService::renameScene|update scnene name [](1)"}},
        {.name = "RenameCancelled", .scenes = {1},
         .command = run([](auto& e) { e.renameScene(1); }), .inputs = {std::nullopt},
         .order = "0:Root 1:Scene1", .historyAfter = "@0", .asked = {L"input:シーン名を変更|Scene1"}},
        {.name = "UnknownScenesAskNothing", .scenes = {1},
         .command = run([](auto& e) {
             // Id 7 does not exist, so these calls end before a dialog opens. The copy of 7 leaves
             // nothing copied, which is why the paste after it adds no scene.
             e.renameScene(7);
             e.openSceneSetting(7);
             e.duplicateScene(7);
             e.deleteScene(7);
             e.copyScene(7);
             e.pasteScene(-1);
         }),
         .order = "0:Root 1:Scene1", .historyAfter = "@0"},
        {.name = "TimelineMenuCreatesLast", .scenes = {1, 2}, .current = 1,
         .command = [](auto& e) { return e.createSceneLikeCurrent(-1); }, .sceneAnswers = {dialogValues(L"Scene3")},
         .order = "0:Root 1:Scene1 2:Scene2 3:Scene3", .newCurrent = 3, .historyAfter = "3 1 @0", .reported = {3},
         .asked = {L"scene dialog:シーンを作成"},
         .log = {"Edit::EditService::createScene|set current scnene (create) [Scene3](3)"}},
        {.name = "SceneListCreatesBeforeTheClickedScene", .scenes = {1, 2},
         .command = [](auto& e) { return e.createSceneLikeCurrent(2); }, .sceneAnswers = {dialogValues(L"New")},
         .order = "0:Root 1:Scene1 3:New 2:Scene2", .newCurrent = 3, .historyAfter = "3 0 @0", .reported = {3},
         .asked = {L"scene dialog:シーンを作成"},
         .log = {"Edit::EditService::createScene|set current scnene (create) [New](3)"}},
        {.name = "CreatingAtTheRootGoesRightAfterIt", .scenes = {1, 2},
         .command = [](auto& e) { return e.createSceneLikeCurrent(0); }, .sceneAnswers = {dialogValues(L"New")},
         .order = "0:Root 3:New 1:Scene1 2:Scene2", .newCurrent = 3, .historyAfter = "3 0 @0", .reported = {3},
         .asked = {L"scene dialog:シーンを作成"},
         .log = {"Edit::EditService::createScene|set current scnene (create) [New](3)"}},
        {.name = "CreateTakesTheSmallestFreeId", .scenes = {1, 3},
         .command = [](auto& e) { return e.createSceneLikeCurrent(-1); }, .sceneAnswers = {dialogValues(L"Scene2")},
         .order = "0:Root 1:Scene1 3:Scene3 2:Scene2", .newCurrent = 2, .historyAfter = "2 0 @0", .reported = {2},
         .asked = {L"scene dialog:シーンを作成"},
         .log = {"Edit::EditService::createScene|set current scnene (create) [Scene2](2)"}},
        {.name = "CreateCancelled", .scenes = {1},
         .command = [](auto& e) { return e.createSceneLikeCurrent(-1); }, .sceneAnswers = {std::nullopt},
         .result = false, .order = "0:Root 1:Scene1", .historyAfter = "@0", .asked = {L"scene dialog:シーンを作成"}},
        {.name = "DuplicateGoesRightAfterTheSource", .scenes = {1, 2},
         .command = run([](auto& e) { e.duplicateScene(1); }), .inputs = {L"Copy"},
         .order = "0:Root 1:Scene1 3:Copy 2:Scene2", .historyAfter = "@0", .reported = {0},
         .asked = {L"input:シーンを複製|"}, .log = {"Edit::EditService::duplicateScene|duplicate scnene [Copy]"}},
        {.name = "DuplicateCancelled", .scenes = {1},
         .command = run([](auto& e) { e.duplicateScene(1); }), .inputs = {std::nullopt},
         .order = "0:Root 1:Scene1", .historyAfter = "@0", .asked = {L"input:シーンを複製|"}},
        {.name = "DeleteRootDoesNothing", .scenes = {1}, .filled = {0},
         .command = run([](auto& e) { e.deleteScene(0); }),
         .order = "0:Root 1:Scene1", .historyAfter = "@0"},
        {.name = "DeleteCurrentLastMakesThePreviousCurrent", .scenes = {1, 2}, .current = 2,
         .command = run([](auto& e) { e.deleteScene(2); }),
         .order = "0:Root 1:Scene1", .newCurrent = 1, .historyAfter = "1 2 @0", .reported = {1},
         .log = {"Edit::EditService::deleteScene|delete scnene (2)",
                 "Edit::EditService::updateScene|set current scnene [Scene1](1)"}},
        {.name = "DeleteCurrentMakesTheNextCurrent", .scenes = {1, 2}, .current = 1,
         .command = run([](auto& e) { e.deleteScene(1); }),
         .order = "0:Root 2:Scene2", .newCurrent = 2, .historyAfter = "2 1 @0", .reported = {2},
         .log = {"Edit::EditService::deleteScene|delete scnene (1)",
                 "Edit::EditService::updateScene|set current scnene [Scene2](2)"}},
        {.name = "DeleteWhileTheCurrentSceneIsEmptyAsksNothing", .scenes = {1, 2},
         .command = run([](auto& e) { e.deleteScene(2); }),
         .order = "0:Root 1:Scene1", .historyAfter = "@0", .reported = {0},
         .log = {"Edit::EditService::deleteScene|delete scnene (2)"}},
        {.name = "DeleteCurrentWithObjectsAsksAndCancels", .scenes = {1, 2}, .filled = {2}, .current = 2,
         .command = run([](auto& e) { e.deleteScene(2); }), .confirms = {false},
         .order = "0:Root 1:Scene1 2:Scene2", .newCurrent = 2, .historyAfter = "@0",
         .asked = {L"confirm:現在のシーンを削除しますか？ [default cancel]"}},
        {.name = "DeleteCurrentWithObjectsAsksAndDeletes", .scenes = {1, 2}, .filled = {2}, .current = 2,
         .command = run([](auto& e) { e.deleteScene(2); }), .confirms = {true},
         .order = "0:Root 1:Scene1", .newCurrent = 1, .historyAfter = "1 2 @0", .reported = {1},
         .asked = {L"confirm:現在のシーンを削除しますか？ [default cancel]"},
         .log = {"Edit::EditService::deleteScene|delete scnene (2)",
                 "Edit::EditService::updateScene|set current scnene [Scene1](1)"}},
        // Nothing undoes a delete: an empty current scene does not make another scene's objects safe to drop.
        {.name = "DeleteOfAnotherSceneWithObjectsAsks", .scenes = {1, 2}, .filled = {1},
         .command = run([](auto& e) { e.deleteScene(1); }), .confirms = {false},
         .order = "0:Root 1:Scene1 2:Scene2", .historyAfter = "@0", .asked = {L"confirm:シーンを削除しますか？ [default cancel]"}},
        {.name = "PasteCopiesTheCopiedSceneLast", .scenes = {1, 2},
         .command = run([](auto& e) {
             // Position -1 appends. The pasted scene takes the free id 3 but keeps the source's
             // name, so two scenes are called Scene1, and it becomes current.
             e.copyScene(1);
             e.pasteScene(-1);
         }),
         .order = "0:Root 1:Scene1 2:Scene2 3:Scene1", .newCurrent = 3, .historyAfter = "3 0 @0", .reported = {3},
         .log = {"Edit::EditService::copyScene|copy scnene (1)",
                 "Edit::EditService::updateScene|set current scnene [Scene1](3)",
                 "Edit::EditService::pasteScene|paste scnene [Scene1](3)"}},
        {.name = "PasteBeforeTheClickedScene", .scenes = {1, 2},
         .command = run([](auto& e) {
             // A position of 0 or more is a scene id, not an index: the copy of 2 goes in front of
             // scene 1.
             e.copyScene(2);
             e.pasteScene(1);
         }),
         .order = "0:Root 3:Scene2 1:Scene1 2:Scene2", .newCurrent = 3, .historyAfter = "3 0 @0", .reported = {3},
         .log = {"Edit::EditService::copyScene|copy scnene (2)",
                 "Edit::EditService::updateScene|set current scnene [Scene2](3)",
                 "Edit::EditService::pasteScene|paste scnene [Scene2](3)"}},
        {.name = "PasteAfterTheCopiedSceneWasDeleted", .scenes = {1, 2},
         .command = run([](auto& e) {
             // Scene 2 has no objects and is not current, so the delete asks nothing. The paste
             // then finds no scene with the copied id and does nothing; the single report of 0
             // comes from the delete.
             e.copyScene(2);
             e.deleteScene(2);
             e.pasteScene(-1);
         }),
         .order = "0:Root 1:Scene1", .historyAfter = "@0", .reported = {0},
         .log = {"Edit::EditService::copyScene|copy scnene (2)", "Edit::EditService::deleteScene|delete scnene (2)"}},
        {.name = "PreviousSkipsDeletedScenes", .scenes = {1, 3}, .current = 3, .history = {3, 2, 1, 0},
         .command = run([](auto& e) { e.selectPreviousScene(); }),
         .order = "0:Root 1:Scene1 3:Scene3", .newCurrent = 1, .historyAfter = "3 2 1 0 @2", .reported = {1},
         .log = {"Edit::EditService::selectPreviousScene|move previous scnene (1)"}},
        {.name = "NextSkipsDeletedScenes", .scenes = {1, 3}, .current = 1, .history = {3, 2, 1, 0}, .position = 2,
         .command = run([](auto& e) { e.selectNextScene(); }),
         .order = "0:Root 1:Scene1 3:Scene3", .newCurrent = 3, .historyAfter = "3 2 1 0 @0", .reported = {3},
         .log = {"Edit::EditService::selectNextScene|move next scnene (3)"}},
        {.name = "PreviousSkipsTheCurrentScene", .scenes = {1, 2}, .current = 1, .history = {0, 1, 2},
         .command = run([](auto& e) { e.selectPreviousScene(); }),
         .order = "0:Root 1:Scene1 2:Scene2", .newCurrent = 2, .historyAfter = "0 1 2 @2", .reported = {2},
         .log = {"Edit::EditService::selectPreviousScene|move previous scnene (2)"}},
        {.name = "NextSkipsTheCurrentScene", .scenes = {1, 2}, .current = 1, .history = {2, 1, 0}, .position = 2,
         .command = run([](auto& e) { e.selectNextScene(); }),
         .order = "0:Root 1:Scene1 2:Scene2", .newCurrent = 2, .historyAfter = "2 1 0 @0", .reported = {2},
         .log = {"Edit::EditService::selectNextScene|move next scnene (2)"}},
        {.name = "NoMoveWithoutAnotherVisit", .scenes = {1, 2}, .current = 2, .history = {2, 1, 0},
         .command = run([](auto& e) {
             // Three dead ends in turn: nothing newer than position 0, a queue that holds just the
             // current scene, and an empty queue in both directions. None of them may report or
             // log. The queue is cleared on the way, hence the expected "@0".
             e.selectNextScene();
             e.project.sceneHistory = {2};
             e.selectPreviousScene();
             e.project.sceneHistory.clear();
             e.selectPreviousScene();
             e.selectNextScene();
         }),
         .order = "0:Root 1:Scene1 2:Scene2", .newCurrent = 2, .historyAfter = "@0"},
    };
    return cases;
}

// The parameter is an index into commandCases(); the test body and the name generator both look
// the row up from it.
class SceneCommandTable : public SceneCommandTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SceneCommandTable, Runs)
{
    const CommandCase& c = commandCases()[GetParam()];
    makeScenes(c.scenes, c.current);
    for (auto id : c.filled) {
        fill(id);
    }
    // Set after makeScenes and fill, so the command starts from exactly the history of the case,
    // whatever the set-up did to it.
    edit.project.sceneHistory = c.history;
    edit.project.sceneHistoryPosition = c.position;
    dialogs.confirms = c.confirms;
    dialogs.inputs = c.inputs;
    dialogs.sceneAnswers = c.sceneAnswers;
    startLog();

    EXPECT_EQ(c.command(edit), c.result);

    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(edit.project.displaySceneId, c.newCurrent);
    // Compares the stored id and the scene resolved from it, so a current id without a matching
    // scene would be noticed.
    EXPECT_EQ(edit.getCurrentScene()->id, c.newCurrent);
    EXPECT_EQ(history(), c.historyAfter);
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(dialogs.asked, c.asked);
    EXPECT_EQ(logLines(), c.log);
    // An answer left over means that a dialog the case counted on was not opened.
    EXPECT_TRUE(dialogs.confirms.empty() && dialogs.inputs.empty() && dialogs.sceneAnswers.empty());
}

// The end of the range is exclusive and comes from the table itself, so an appended case runs
// without a change here.
INSTANTIATE_TEST_SUITE_P(Commands, SceneCommandTable, ::testing::Range<std::size_t>(0, commandCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // GoogleTest makes this part of the test's name, so case names have
                             // to be unique and consist of letters and digits, without spaces.
                             return std::string(commandCases()[info.param].name);
                         });

// ---------------------------------------------------------------------------

TEST_F(SceneCommandTest, SettingsDialogShowsAndWritesEveryField)
{
    makeScenes({1, 2});
    auto& scene = *edit.project.findScene(1);
    scene.name = L"A";
    scene.width = 1280;
    scene.height = 720;
    scene.videoRate = 24000;
    scene.videoScale = 1001;
    scene.audioRate = 48000;
    scene.background = {1.0f, 0.0f, 0.0f, 1.0f};
    scene.outputFile = L"/out/a.avi";
    scene.outputWidth = 640;
    scene.outputHeight = 360;
    scene.outputAudio = false;
    // The answer differs from the scene in name, sizes, rates, background and output fields alike,
    // so a field that was not written back would keep its old value and fail below.
    auto answer = dialogValues(L"B", 3840, 2160, 60, 1, 96000);
    answer.background = {0.0f, 0.0f, 1.0f, 0.5f};
    answer.outputWidth = 1920;
    answer.outputHeight = 1080;
    answer.outputAudio = true;
    dialogs.sceneAnswers = {answer};
    startLog();

    edit.openSceneSetting(1);

    ASSERT_EQ(dialogs.shownScenes.size(), 1u);
    const auto& shown = dialogs.shownScenes[0];
    EXPECT_EQ(shown.title, L"シーンの設定");
    EXPECT_EQ(shown.name, std::optional<std::wstring>(L"A"));
    EXPECT_EQ(std::vector<int>({shown.width, shown.height, shown.videoRate, shown.videoScale, shown.audioRate,
                                shown.outputWidth, shown.outputHeight, shown.outputAudio}),
              std::vector<int>({1280, 720, 24000, 1001, 48000, 640, 360, 0}));
    EXPECT_EQ(shown.background, (std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f}));

    EXPECT_EQ(scene.name, L"B");
    EXPECT_EQ(std::vector<int>({scene.width, scene.height, scene.videoRate, scene.videoScale, scene.audioRate,
                                scene.outputWidth, scene.outputHeight, scene.outputAudio}),
              std::vector<int>({3840, 2160, 60, 1, 96000, 1920, 1080, 1}));
    EXPECT_EQ(scene.background, answer.background);
    // The dialog has no output file: it stays.
    EXPECT_EQ(scene.outputFile, L"/out/a.avi");
    EXPECT_EQ(edit.project.displaySceneId, 0);
    // Scene 1 was changed while the root is current, so the report names 0.
    EXPECT_EQ(reported, std::vector<int>({0}));
    EXPECT_EQ(logLines(), std::vector<std::string>({"Edit::EditService::settingScene|update scnene setting [B](1)"}));
}

TEST_F(SceneCommandTest, CreateShowsTheGivenValuesWithoutOutputSize)
{
    makeScenes({1});
    auto answer = dialogValues(L"Made", 800, 600, 25, 1, 22050);
    answer.background = {0.0f, 1.0f, 0.0f, 1.0f};
    answer.outputWidth = 400;
    answer.outputHeight = 300;
    answer.outputAudio = false;
    dialogs.sceneAnswers = {answer};

    // The scene dialog also has output fields, but createScene takes no arguments for them: it
    // shows 0 x 0 with audio on. What ends up in the scene is the answer, output fields included,
    // not the values passed here.
    ASSERT_TRUE(edit.createScene(L"Given", 1024, 768, 50, 2, 32000, {0.5f, 0.5f, 0.5f, 1.0f}, -1));

    ASSERT_EQ(dialogs.shownScenes.size(), 1u);
    const auto& shown = dialogs.shownScenes[0];
    EXPECT_EQ(shown.name, std::optional<std::wstring>(L"Given"));
    EXPECT_EQ(std::vector<int>({shown.width, shown.height, shown.videoRate, shown.videoScale, shown.audioRate,
                                shown.outputWidth, shown.outputHeight, shown.outputAudio}),
              std::vector<int>({1024, 768, 50, 2, 32000, 0, 0, 1}));
    EXPECT_EQ(shown.background, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f}));

    const auto& scene = *edit.getCurrentScene();
    EXPECT_EQ(scene.id, 2);
    EXPECT_EQ(scene.name, L"Made");
    EXPECT_EQ(std::vector<int>({scene.width, scene.height, scene.videoRate, scene.videoScale, scene.audioRate,
                                scene.outputWidth, scene.outputHeight, scene.outputAudio}),
              std::vector<int>({800, 600, 25, 1, 22050, 400, 300, 0}));
    EXPECT_EQ(scene.background, answer.background);
}

TEST_F(SceneCommandTest, LikeCurrentTakesTheCurrentScenesFormat)
{
    makeScenes({1}, 1);
    auto& current = scene();
    current.width = 640;
    current.height = 480;
    current.videoRate = 30000;
    current.videoScale = 1001;
    current.audioRate = 8000;
    current.background = {0.25f, 0.5f, 0.75f, 1.0f};
    // Cancelling is enough, since the test is about the values the dialog was opened with. The
    // proposed name Scene2 comes from the smallest free id, with 0 and 1 in use.
    dialogs.sceneAnswers = {std::nullopt};

    EXPECT_FALSE(edit.createSceneLikeCurrent(-1));

    ASSERT_EQ(dialogs.shownScenes.size(), 1u);
    const auto& shown = dialogs.shownScenes[0];
    EXPECT_EQ(shown.name, std::optional<std::wstring>(L"Scene2"));
    EXPECT_EQ(std::vector<int>({shown.width, shown.height, shown.videoRate, shown.videoScale, shown.audioRate}),
              std::vector<int>({640, 480, 30000, 1001, 8000}));
    EXPECT_EQ(shown.background, current.background);
}

// Sizes and rates below 1 would reach the picture, the clock and the mixer as
// divisors and sizes; the commands refuse them as scene files do.
TEST_F(SceneCommandTest, DialogValuesBelowOneAreRefused)
{
    // The member pointer lets one loop spoil a different field each round while the others stay
    // valid, so a refusal can be traced to that field.
    struct Field {
        const char* name;
        std::int32_t Edit::SceneDialogValues::*member;
        std::int32_t value;
    };
    const Field fields[] = {
        {"width", &Edit::SceneDialogValues::width, 0},
        {"height", &Edit::SceneDialogValues::height, 0},
        {"rate", &Edit::SceneDialogValues::videoRate, 0},
        {"scale", &Edit::SceneDialogValues::videoScale, 0},
        {"audio rate", &Edit::SceneDialogValues::audioRate, 0},
        {"negative width", &Edit::SceneDialogValues::width, -1920},
    };
    makeScenes({1});
    auto& target = *edit.project.findScene(1);
    for (const auto& field : fields) {
        // Creating and changing settings share the rule, so both commands get the same bad answer.
        for (bool create : {true, false}) {
            SCOPED_TRACE(std::string(field.name) + (create ? " create" : " setting"));
            auto answer = dialogValues(L"Bad", 1280, 720, 24, 1, 48000);
            answer.*field.member = field.value;
            dialogs.sceneAnswers = {answer};
            dialogs.statusMessages.clear();
            reported.clear();
            // A fresh capture per round keeps the message of the previous round out of the
            // comparison.
            startLog();
            // The counter must not move: a refused answer has to be turned down before anything
            // counts as an edit.
            const auto counter = Edit::editCounter.load();

            if (create) {
                EXPECT_FALSE(edit.createSceneLikeCurrent(-1));
            } else {
                edit.openSceneSetting(1);
            }

            EXPECT_EQ(dialogs.statusMessages, std::vector<std::wstring>({L"invalid scene settings."}));
            EXPECT_EQ(logLines(), std::vector<std::string>({"Edit::postStatusMessage|invalid scene settings."}));
            EXPECT_EQ(Edit::editCounter.load(), counter);
            EXPECT_TRUE(reported.empty());
            EXPECT_EQ(order(), "0:Root 1:Scene1");
            EXPECT_EQ(edit.project.displaySceneId, 0);
            // The valid part of the answer (1280, 720, 24 or 48000) differs from these numbers, so
            // an answer applied halfway would show.
            EXPECT_EQ(std::vector<int>({target.width, target.height, target.videoRate, target.audioRate}),
                      std::vector<int>({1920, 1080, 30, 44100}));
        }
    }
    // The same values with every field at 1 are taken.
    dialogs.sceneAnswers = {dialogValues(L"Small", 1, 1, 1, 1, 1)};
    edit.openSceneSetting(1);
    EXPECT_EQ(std::vector<int>({target.width, target.height, target.videoRate, target.videoScale, target.audioRate}),
              std::vector<int>({1, 1, 1, 1, 1}));
}

TEST_F(SceneCommandTest, CopyThenEditThenPasteHasTheEdits)
{
    makeScenes({1}, 1);
    fill(1, 10);
    // The copy remembers which scene to take, not its contents. The paste below reads the scene as
    // it is by then, with the second object and the new width.
    edit.copyScene(1);
    // Edited after the copy.
    fill(1, 40)->name = L"later";
    scene().width = 720;
    dialogs.inputs = {L"Dup"};

    edit.pasteScene(-1);
    // The source is named by id, so it does not matter that the paste has just made scene 2
    // current. The duplicate gets id 3 but stands right behind scene 1, ahead of the paste.
    edit.duplicateScene(1);

    for (std::int32_t id : {2, 3}) {
        SCOPED_TRACE(id);
        const auto& copy = *edit.project.findScene(id);
        EXPECT_EQ(copy.width, 720);
        // Frame 40 belongs to the object added after the copy; the first one ends at 10.
        EXPECT_EQ(copy.layers.lastFrame, 40);
        ASSERT_EQ(copy.layers.entries[0]->objects.size(), 2u);
        EXPECT_EQ(copy.layers.entries[0]->objects[1]->name, L"later");
        // Copies, not the source's objects.
        EXPECT_NE(copy.layers.entries[0]->objects[1], edit.project.findScene(1)->layers.entries[0]->objects[1]);
    }
    EXPECT_EQ(order(), "0:Root 1:Scene1 3:Dup 2:Scene1");
    // The paste made its scene current; the duplicate left it so.
    EXPECT_EQ(edit.project.displaySceneId, 2);
}

TEST_F(SceneCommandTest, SceneOfAnObjectOrAnEffect)
{
    using K = std::uint8_t;
    struct Ref {
        K kind;
        std::int32_t reference;
        bool disabled;
    };
    struct Case {
        const char* name;
        std::vector<Ref> effects;
        std::int32_t expected;
    };
    constexpr K input = Effect::EffectKind::Input;
    constexpr K filter = Effect::EffectKind::Filter;
    // The effects are walked in list order. A disabled filter is skipped, a disabled input ends
    // the search, and an enabled effect counts if its scene exists. In the first row filter 1 is
    // disabled and scene 9 does not exist, so scene 2 is taken. An expected 0 means that the root
    // stays current.
    const Case cases[] = {
        {"first enabled reference that exists", {{filter, 1, true}, {input, 9, false}, {filter, 2, false}}, 2},
        {"no reference", {{filter, -1, false}, {filter, 1, false}}, 1},
        {"disabled input ends the walk", {{input, 1, true}, {filter, 2, false}}, 0},
        {"disabled filters are skipped", {{filter, 1, true}, {filter, 2, true}, {input, 1, false}}, 1},
        {"nothing found", {{input, 9, false}, {filter, -1, false}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns to the root and clears the reports for the next row. Objects of earlier rows
        // stay in the root, which does no harm because the row works on the object that fill has
        // just returned.
        makeScenes({1, 2});
        auto object = fill(0);
        for (const auto& r : c.effects) {
            object->effects.list.push_back(std::make_shared<ReferenceEffect>(r.kind, r.reference, r.disabled));
        }
        edit.selectObjectScene(object);
        EXPECT_EQ(edit.project.displaySceneId, c.expected);
        EXPECT_EQ(reported, c.expected == 0 ? std::vector<int>() : std::vector<int>({c.expected}));
    }

    // One scene that exists, one that does not and the value for no reference. Just the first
    // moves; the others leave neither a switch nor a log line.
    for (std::int32_t reference : {2, 9, -1}) {
        SCOPED_TRACE(reference);
        makeScenes({1, 2});
        // Started after makeScenes, so that the switch back to the root is not among the captured
        // lines.
        startLog();
        edit.selectEffectScene(ReferenceEffect(input, reference, false));
        const bool moves = reference == 2;
        EXPECT_EQ(edit.project.displaySceneId, moves ? 2 : 0);
        EXPECT_EQ(logLines(), moves ? std::vector<std::string>({"Edit::EditService::updateScene|set current scnene "
                                                                 "[Scene2](2)"})
                                    : std::vector<std::string>());
    }
}

TEST_F(SceneCommandTest, MenuItemsAndTheirFlags)
{
    makeScenes({1, 2}, 1);
    const std::vector<std::wstring> tail = {L"シーン名を変更", L"シーンの設定", L"-", L"シーンをファイルから作成",
                                            L"シーンをファイルに保存"};
    // Takes the head by value because the shared tail is appended to it; the three menus differ in
    // their first part.
    auto expected = [&tail](std::vector<std::wstring> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };

    RecordingMenu timeline;
    // With position -1, as in the timeline, the menu has no copy and paste items. The two menus
    // below pass a scene id and get both.
    edit.appendSceneMenu(scene(), timeline, -1);
    EXPECT_EQ(timeline.texts(), expected({L"シーンを新規作成", L"シーンを削除", L"シーンを複製", L"-"}));

    RecordingMenu root;
    // Deleting is disabled because the root has to stay, pasting because nothing has been copied
    // yet.
    edit.appendSceneMenu(*edit.project.findScene(0), root, 0);
    EXPECT_EQ(root.texts(), expected({L"シーンを新規作成", L"シーンを削除 (disabled)", L"シーンを複製", L"-", L"コピー",
                                      L"貼り付け (disabled)", L"-"}));

    edit.copyScene(1);
    RecordingMenu list;
    edit.appendSceneMenu(*edit.project.findScene(2), list, 2);
    EXPECT_EQ(list.texts(), expected({L"シーンを新規作成", L"シーンを削除", L"シーンを複製", L"-", L"コピー",
                                      L"貼り付け", L"-"}));
}

// Each item runs its command on the scene and the insert position of the menu.
TEST_F(SceneCommandTest, MenuItemsRunTheirCommands)
{
    struct Case {
        const wchar_t* item;
        std::int32_t insertPosition;
        // Queues the answer for the dialog the item opens. Delete and paste leave it empty: scene
        // 2 has no objects to ask about, and a paste opens no dialog.
        std::function<void(Fixture::DialogFakes&)> answer;
        std::vector<std::wstring> asked;
        std::string order;
    };
    // The insert position matters to create and paste, which go in front of scene 2. Duplicating
    // ignores it and places the copy behind its source, so D ends up last. Cancelled file dialogs
    // leave the order as it was.
    const Case cases[] = {
        {L"シーンを新規作成", 2, [](auto& d) { d.sceneAnswers = {dialogValues(L"New")}; },
         {L"scene dialog:シーンを作成"}, "0:Root 1:Scene1 3:New 2:Scene2"},
        {L"シーンを新規作成", -1, [](auto& d) { d.sceneAnswers = {dialogValues(L"New")}; },
         {L"scene dialog:シーンを作成"}, "0:Root 1:Scene1 2:Scene2 3:New"},
        {L"シーンを削除", 2, [](auto&) {}, {}, "0:Root 1:Scene1"},
        {L"シーンを複製", 2, [](auto& d) { d.inputs = {L"D"}; }, {L"input:シーンを複製|"},
         "0:Root 1:Scene1 2:Scene2 3:D"},
        {L"貼り付け", 2, [](auto&) {}, {}, "0:Root 1:Scene1 3:Scene1 2:Scene2"},
        {L"シーン名を変更", 2, [](auto& d) { d.inputs = {L"R"}; }, {L"input:シーン名を変更|Scene2"},
         "0:Root 1:Scene1 2:R"},
        {L"シーンの設定", 2, [](auto& d) { d.sceneAnswers = {dialogValues(L"S")}; },
         {L"scene dialog:シーンの設定"}, "0:Root 1:Scene1 2:S"},
        {L"シーンをファイルから作成", 2, [](auto& d) { d.files = {std::nullopt}; },
         {L"open:|SceneFile (*.scene)"}, "0:Root 1:Scene1 2:Scene2"},
        {L"シーンをファイルに保存", 2, [](auto& d) { d.files = {std::nullopt}; },
         {L"save:Scene2.scene|SceneFile (*.scene)"}, "0:Root 1:Scene1 2:Scene2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.item));
        // Removes the scenes of the previous row; otherwise id 3 could be taken already and the
        // names could be changed.
        edit.project.clear();
        makeScenes({1, 2});
        // Gives the paste item something to insert. Scene 1 is copied while the menu belongs to
        // scene 2, so the result shows which of the two was pasted.
        edit.copyScene(1);
        dialogs.asked.clear();
        c.answer(dialogs);
        RecordingMenu menu;
        edit.appendSceneMenu(*edit.project.findScene(2), menu, c.insertPosition);
        menu.run(c.item);
        EXPECT_EQ(dialogs.asked, c.asked);
        EXPECT_EQ(order(), c.order);
    }

    // "コピー" copies the menu's scene.
    RecordingMenu menu;
    // The last row cancelled its dialog, so scenes 1 and 2 are still there. Scene 1 is the copied
    // one at this point, which makes the change to 2 visible.
    edit.appendSceneMenu(*edit.project.findScene(2), menu, 2);
    menu.run(L"コピー");
    EXPECT_EQ(edit.project.getCopiedScene(), edit.project.findScene(2));
}

// ---------------------------------------------------------------------------

TEST_F(SceneCommandTest, SaveProposesTheSceneNameAndLoadBringsItBack)
{
    makeScenes({1, 2}, 1);
    scene().name = L"A";
    scene().width = 1280;
    auto& layers = scene().layers;
    layers.createObject(L"試験入力", 2, 5, 50);
    layers.updateLayerObjectList();
    const fs::path file = files.root / "A.scene";
    // Answers the save dialog. Loading further down gets the path as an argument and opens no
    // dialog.
    dialogs.files = {file.wstring()};
    startLog();

    ASSERT_TRUE(edit.saveScene(1));
    EXPECT_EQ(dialogs.asked, std::vector<std::wstring>({L"save:A.scene|SceneFile (*.scene)"}));
    EXPECT_EQ(logLines(), std::vector<std::string>({"Edit::EditService::saveScene|save scene [A](1)"}));
    ASSERT_TRUE(fs::exists(file));

    startLog();
    reported.clear();
    // Position 2 puts the loaded scene in front of scene 2. It takes the free id 3 and the stored
    // name A, so it stands next to its original.
    ASSERT_TRUE(edit.loadScene(file.wstring(), 2));
    EXPECT_EQ(order(), "0:Root 1:A 3:A 2:Scene2");
    EXPECT_EQ(edit.project.displaySceneId, 3);
    EXPECT_EQ(history(), "3 1 @0");
    EXPECT_EQ(reported, std::vector<int>({3}));
    const auto& loaded = *edit.getCurrentScene();
    EXPECT_EQ(loaded.width, 1280);
    ASSERT_EQ(loaded.layers.getEntry(2).objects.size(), 1u);
    EXPECT_EQ(loaded.layers.getEntry(2).objects[0]->frame.end, 50);
    // The switch is logged before the load, since loadScene makes the scene current through
    // updateScene and reports itself afterwards.
    EXPECT_EQ(logLines(), std::vector<std::string>({"Edit::EditService::updateScene|set current scnene [A](3)",
                                                    "Edit::EditService::loadScene|load scene [A](3)"}));
    EXPECT_TRUE(dialogs.statusMessages.empty());
}

TEST_F(SceneCommandTest, SaveProposalExpandsAPathVariable)
{
    makeScenes({1});
    // A name can hold a path variable. The proposal replaces %AppData% with the fixture's data
    // folder and then adds the extension. The cancelled dialog must leave no file there.
    edit.project.findScene(1)->name = L"%AppData%/B";
    dialogs.files = {std::nullopt};

    EXPECT_FALSE(edit.saveScene(1));

    EXPECT_EQ(dialogs.asked,
              std::vector<std::wstring>({L"save:" + (files.root / "data" / "B.scene").wstring() + L"|SceneFile (*.scene)"}));
    EXPECT_FALSE(fs::exists(files.root / "data" / "B.scene"));
}

TEST_F(SceneCommandTest, FailedSavesReportInTheFooter)
{
    makeScenes({1});
    // The folder "missing" is not created, so writing the file fails after the dialog has been
    // answered.
    dialogs.files = {(files.root / "missing" / "x.scene").wstring()};
    startLog();

    EXPECT_FALSE(edit.saveScene(1));
    // An unknown scene returns false before the dialog opens and without a footer message, hence
    // one message and one question for both calls.
    EXPECT_FALSE(edit.saveScene(9));

    EXPECT_EQ(dialogs.statusMessages, std::vector<std::wstring>({L"シーンの保存に失敗しました"}));
    EXPECT_EQ(logLines(), std::vector<std::string>({"Edit::postStatusMessage|シーンの保存に失敗しました"}));
    EXPECT_EQ(dialogs.asked.size(), 1u);
}

TEST_F(SceneCommandTest, FailedLoadsLeaveNoScene)
{
    const std::string head = "[scene]\r\nversion=2001000\r\n";
    // A row without text stands for a file that is not there. The others break one thing at a
    // time: the section, the width, a width of 0, or an audio rate that is not a number while the
    // picture values are valid.
    const struct {
        const char* name;
        std::optional<std::string> text;
    } cases[] = {
        {"missing file", std::nullopt},
        {"no scene section", std::string("[layer.0]\r\nlayer=0\r\n")},
        {"no width", head + "video.height=1\r\nvideo.rate=30\r\nvideo.scale=1\r\n"},
        {"zero width", head + "video.width=0\r\nvideo.height=1\r\nvideo.rate=30\r\nvideo.scale=1\r\n"},
        {"bad audio rate",
         head + "video.width=1\r\nvideo.height=1\r\nvideo.rate=30\r\nvideo.scale=1\r\naudio.rate=x\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit.project.clear();
        makeScenes({1}, 1);
        const fs::path file = files.root / "bad.scene";
        // Removes the file of the previous row, or the missing-file case would depend on the order
        // of the rows. Nothing to remove is not an error.
        fs::remove(file);
        if (c.text) {
            TestSupport::writeText(file, *c.text);
        }
        dialogs.statusMessages.clear();

        EXPECT_FALSE(edit.loadScene(file.wstring(), -1));

        EXPECT_EQ(order(), "0:Root 1:Scene1");
        // Scene 1 was current before the load and has to remain so, without a report, even if
        // loading got as far as reading some values.
        EXPECT_EQ(edit.project.displaySceneId, 1);
        EXPECT_TRUE(reported.empty());
        EXPECT_EQ(dialogs.statusMessages, std::vector<std::wstring>({L"シーンの読み込みに失敗しました"}));
    }
}

TEST_F(SceneCommandTest, InfoToolTip)
{
    // The length is (lastFrame + 1) * scale / rate in whole seconds: 300 * 1001 / 30000 is 10.01
    // and shows as 10 seconds, 86400 / 24 is one hour. The picture rate is rate / scale with up to
    // six significant digits, so 1 / 3 gives 0.333333; the audio rate is divided by 1000.
    const struct {
        std::int32_t rate;
        std::int32_t scale;
        std::int32_t audioRate;
        std::int32_t lastFrame;
        const wchar_t* text;
    } cases[] = {
        {30000, 1001, 44100, 299, L"Scene1\nTotalTime: 00:00:10\nVideo: 1920 x 1080 / 29.97fps\nAudio: 44.1khz\n"},
        {30, 1, 48000, 0, L"Scene1\nTotalTime: 00:00:00\nVideo: 1920 x 1080 / 30fps\nAudio: 48khz\n"},
        {24, 1, 22050, 86399, L"Scene1\nTotalTime: 01:00:00\nVideo: 1920 x 1080 / 24fps\nAudio: 22.05khz\n"},
        {2997, 100, 8000, 0, L"Scene1\nTotalTime: 00:00:00\nVideo: 1920 x 1080 / 29.97fps\nAudio: 8khz\n"},
        {1, 3, 44100, 0, L"Scene1\nTotalTime: 00:00:03\nVideo: 1920 x 1080 / 0.333333fps\nAudio: 44.1khz\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        edit.project.clear();
        makeScenes({1});
        auto& scene = *edit.project.findScene(1);
        scene.videoRate = c.rate;
        scene.videoScale = c.scale;
        scene.audioRate = c.audioRate;
        // With 0 the scene stays empty and still counts as one frame: at 1 / 3 that frame alone
        // lasts three seconds.
        if (c.lastFrame > 0) {
            fill(1, c.lastFrame);
        }
        dialogs.toolTips.clear();

        edit.showInfoToolTip(scene);

        EXPECT_EQ(dialogs.toolTips, std::vector<std::wstring>({c.text}));
    }
}

TEST_F(SceneCommandTest, SceneObjectsOfferNeitherTheRootNorTheirOwnScene)
{
    makeScenes({3, 1, 2});
    const auto list = edit.project.getSceneList();
    const std::int32_t own = 1;
    // The predicate says which scenes to keep. The display order is 0, 3, 1, 2, so dropping the
    // root and scene 1 leaves 3 before 2: the filter keeps the order and does not sort by id.
    const auto offered = Edit::filterSceneList(list, [own](const Edit::Scene& s) { return s.id != 0 && s.id != own; });
    std::vector<std::int32_t> ids;
    for (const auto& s : offered) {
        ids.push_back(s->id);
    }
    EXPECT_EQ(ids, std::vector<std::int32_t>({3, 2}));
    EXPECT_TRUE(Edit::filterSceneList(list, [](const Edit::Scene&) { return false; }).empty());
}

// Without the interface, boxes answer their default button and dialogs are
// cancelled: nothing waits and nothing is lost.
TEST_F(SceneCommandTest, EmptyHooksAnswerTheDefaults)
{
    // Puts empty hooks in place of the fakes, so the commands below get no prepared answers.
    System::ScopedHooks<Edit::ProjectHooks> none{Edit::projectHooks()};
    makeScenes({1, 2}, 2);
    // The object makes deleting scene 2 a question. Its default button is cancel, so the scene has
    // to survive the delete below.
    fill(2);

    edit.renameScene(1);
    edit.openSceneSetting(1);
    edit.duplicateScene(1);
    edit.deleteScene(2);
    EXPECT_FALSE(edit.createSceneLikeCurrent(-1));
    EXPECT_FALSE(edit.saveScene(1));
    RecordingMenu menu;
    edit.appendSceneMenu(scene(), menu, 2);
    menu.run(L"シーンをファイルから作成");
    // There is no tool tip to compare here; the call just has to return without a hook to show it.
    edit.showInfoToolTip(scene());

    EXPECT_EQ(order(), "0:Root 1:Scene1 2:Scene2");
    EXPECT_EQ(edit.project.displaySceneId, 2);
    EXPECT_TRUE(reported.empty());
}

}  // namespace
