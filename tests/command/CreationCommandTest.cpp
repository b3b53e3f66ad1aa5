/*
 * Tests the commands that create objects and scenes, switch view settings and clear the cache.
 * Table tests that need the undo check go through the harness's run, which builds a scene from
 * text, calls the command and undoes and redoes a single recorded step; the other tests call the
 * command directly and inspect the model. The cases of a table share one fixture, so each case
 * first switches to a scene it can rely on and resets what an earlier case recorded. For scenes
 * made from files, lambdas in the hooks answer by file extension and record the dialogs and
 * messages.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommandHarness.h"
#include "command/EditCommand.h"
#include "core/CoreHooks.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "core/EventService.h"
#include "effect/EffectHooks.h"
#include "effect/object/MediaCacheGeneration.h"
#include "plugin/CommonPluginService.h"
#include "plugin/TestModules.h"
#include "project/ProjectHooks.h"
#include "render/MediaCacheHooks.h"

namespace {

using Edit::EditCommand;

class CreationCommandTest : public CommandTest::CommandHarness {
protected:
    // Increments before use, so the first call selects scene 101 and no id comes twice within a
    // test. build needs an empty scene, which is why the loops call this once per case.
    void freshScene() { edit.setCurrentScene(++sceneId_, false); }

    std::int32_t sceneId_ = 100;
};

// layer and frame are the request; after is the text of the whole scene. The new object shows its
// effect names in brackets there because it holds two effects, while a plain piece has only the
// test input.
struct CreateCase {
    const char* name;
    std::string scene;
    std::int32_t layer;
    std::int32_t frame;
    std::string after;
};

TEST_F(CreationCommandTest, CreateObjectPlacesBehindAndBeforeNeighbours)
{
    // A new object asks for 81 frames with both ends counted: from 0 it ends at 80, from 20 at
    // 100. A wanted frame inside an object moves to the first free frame behind it, and a
    // following object cuts the length, down to the single frame 10-10.
    const CreateCase cases[] = {
        {"empty layer keeps 81 frames", "L0: 200-210", 0, 0, "L0: 0-80 [テスト位置+標準描画] focus, 200-210"},
        {"inside an object moves behind it", "L0: 10-19", 0, 12, "L0: 10-19, 20-100 [テスト位置+標準描画] focus"},
        {"behind back-to-back objects", "L0: 10-19, 20-29", 0, 12, "L0: 10-19, 20-29, 30-110 [テスト位置+標準描画] focus"},
        {"cut before the next object", "L0: 10-19", 0, 0, "L0: 0-9 [テスト位置+標準描画] focus, 10-19"},
        {"one-frame gap", "L0: 0-9, 11-20", 0, 5, "L0: 0-9, 10-10 [テスト位置+標準描画] focus, 11-20"},
        {"missing layers are made", "L0: 0-9", 3, 5, "L0: 0-9 | L3: 5-85 [テスト位置+標準描画] focus"},
        {"focus leaves the selection", "L0: 0-9 sel focus", 1, 0, "L0: 0-9 sel | L1: 0-80 [テスト位置+標準描画] focus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshScene();
        const auto result =
            run(c.scene, [&] { EditCommand::createObject(L"テスト位置", c.layer, c.frame, nullptr); });
        EXPECT_EQ(result.scene, c.after);
        // run checks undo and redo only when exactly one step was added, so this also shows that
        // the check took place.
        EXPECT_EQ(result.steps, 1u);
        ASSERT_EQ(result.log.size(), 1u);
        EXPECT_EQ(result.log[0], "INFO|Edit::EditCommand::createObject|create object [テスト位置] layer=" +
                                     std::to_string(c.layer) + " frame=" + std::to_string(c.frame));
        // sceneText leaves out layers without objects, so the row for layer 3 cannot show there
        // that the layers before it exist. The count of at least 4 does.
        EXPECT_GE(scene().layers.entries.size(), std::size_t(c.layer) + 1);
    }
}

// The first free frame at or after the wanted one, then up to 81 frames
// while the frames stay free.
std::pair<std::int32_t, std::int32_t> bruteForce(const std::vector<std::pair<int, int>>& objects, int frame)
{
    const auto covered = [&](int f) {
        for (const auto& [s, e] : objects) {
            if (s <= f && f <= e) {
                return true;
            }
        }
        return false;
    };
    int start = frame;
    // Ends because the list of objects is finite; touching objects are passed in one go, since the
    // frame after one is already covered by the next.
    while (covered(start)) {
        ++start;
    }
    int end = start;
    // start + 80 is the last frame of a full length of 81. Testing end + 1 before moving keeps end
    // on a free frame: for objects 0-9 and 11-20 with frame 5, start becomes 10, frame 11 is
    // covered, and the result is {10, 10}.
    while (end < start + 80 && !covered(end + 1)) {
        ++end;
    }
    return {start, end};
}

TEST_F(CreationCommandTest, CreateObjectMatchesBruteForceOnRandomLayers)
{
    // The fixed seed repeats the same layers on each run with one standard library. Another
    // library may map the same random numbers to other ranges, so a failure is best reproduced
    // from the text in its message.
    std::mt19937 random(37);
    for (int round = 0; round < 60; ++round) {
        freshScene();
        std::vector<std::pair<int, int>> objects;
        std::string text = "L0:";
        int frame = std::uniform_int_distribution<int>(0, 30)(random);
        for (int i = 0; i < 8; ++i) {
            const int length = std::uniform_int_distribution<int>(1, 40)(random);
            // Ends are inclusive, hence the - 1: length 1 at frame 7 gives 7-7, and frame then
            // moves on to 8.
            objects.emplace_back(frame, frame + length - 1);
            text += (i == 0 ? " " : ", ") + std::to_string(frame) + "-" + std::to_string(frame + length - 1);
            // The gap is a product from 0 to 90. A first factor of 0, one draw in four, makes
            // objects touch, and the larger products leave room for all 81 frames, so both moved
            // and uncut objects can turn up.
            frame += length + std::uniform_int_distribution<int>(0, 3)(random) * 
                                  std::uniform_int_distribution<int>(0, 30)(random);
        }
        build(text);
        // frame now lies behind the last object and its gap, so the wanted frame can fall before
        // the first object, inside one, in a gap or behind them all.
        const int wanted = std::uniform_int_distribution<int>(0, frame + 10)(random);
        EditCommand::createObject(L"テスト位置", 0, wanted, nullptr);
        const auto [start, end] = bruteForce(objects, wanted);
        const auto focus = scene().view.focusObject;
        ASSERT_TRUE(focus) << text << " at " << wanted;
        EXPECT_EQ(focus->frame.start, start) << text << " at " << wanted;
        EXPECT_EQ(focus->frame.end, end) << text << " at " << wanted;
    }
}

TEST_F(CreationCommandTest, CreateObjectWithUnknownEffectLeavesNothing)
{
    freshScene();
    build("L0: 0-9");
    const std::size_t steps = history().steps.size();
    // Frame 20 is free on layer 0, so this call can fail only over the effect name. The next one
    // names a registered effect and fails over the layer -1. Neither may leave an open
    // transaction, an object or an undo step.
    EXPECT_ANY_THROW(EditCommand::createObject(L"存在しない効果", 0, 20, nullptr));
    EXPECT_ANY_THROW(EditCommand::createObject(L"テスト位置", -1, 20, nullptr));
    EXPECT_FALSE(undo.isGroupOpen());
    EXPECT_EQ(sceneText(), "L0: 0-9");
    EXPECT_EQ(history().steps.size(), steps);
}

TEST_F(CreationCommandTest, InitialiserSeesTheNewObject)
{
    freshScene();
    const Edit::Object* seen = nullptr;
    // The address is compared with that of the focus object, which shows that the initialiser
    // worked on the object placed in the scene and not on a copy. seen stays null if it is never
    // called.
    EditCommand::createObject(L"テスト位置", 0, 0, [&](Edit::Object& object) { seen = &object; });
    EXPECT_EQ(seen, scene().view.focusObject.get());
}

// A setter that takes the new state, and its log line up to the flag, to which the test appends 1
// or 0.
struct ToggleCase {
    void (*command)(bool);
    const char* line;
};

TEST_F(CreationCommandTest, ViewTogglesLogAndLeaveNoUndoStep)
{
    const ToggleCase cases[] = {
        {&EditCommand::setGridXY, "INFO|Edit::EditCommand::setGridXY|set xy grid enable="},
        {&EditCommand::setCameraGrid, "INFO|Edit::EditCommand::setCameraGrid|set camera grid enable="},
        {&EditCommand::setCameraFreeView, "INFO|Edit::EditCommand::setCameraFreeView|set camera free view enable="},
        {&EditCommand::setVisibleRotateAnchor,
         "INFO|Edit::EditCommand::setVisibleRotateAnchor|set visible rotate anchor enable="},
        {&EditCommand::setVisibleClippingObjectView,
         "INFO|Edit::EditCommand::setVisibleClippingObjectView|set visible clipping object enable="},
    };
    for (const auto& c : cases) {
        for (const bool enable : {false, true}) {
            SCOPED_TRACE(c.line);
            freshScene();
            const auto result = run("L0: 0-9", [&] { c.command(enable); });
            EXPECT_EQ(result.steps, 0u);
            EXPECT_EQ(result.scene, "L0: 0-9");
            ASSERT_EQ(result.log.size(), 1u);
            EXPECT_EQ(result.log[0], std::string(c.line) + (enable ? "1" : "0"));
        }
    }
    // The log line does not prove that a value was stored, so one setter is also checked against
    // the settings. Off comes before on: a setter that did nothing would fail one of the two
    // checks whatever the starting value.
    EditCommand::setVisibleRotateAnchor(false);
    EXPECT_EQ(edit.settings.visibleRotateAnchor, 0);
    EditCommand::setVisibleRotateAnchor(true);
    EXPECT_EQ(edit.settings.visibleRotateAnchor, 1);
}

TEST_F(CreationCommandTest, ClearCacheClosesFilesThenRunsEveryHandler)
{
    System::Singleton<Plugin::CommonPluginService> plugins;
    TestModules::InstalledCommonPlugin plugin("testcommon");
    System::ScopedHooks<Cache::MediaCacheHooks> cacheHooks{Cache::mediaCacheHooks()};
    std::vector<std::string> calls;
    // Notes the plugin's calls at the moment the files are closed. "files I" therefore means that
    // the plugin's C had not come yet, and the final "IC" that it came afterwards.
    cacheHooks->clearInputFiles = [&] { calls.push_back("files " + plugin.calls()); };
    const auto generation = Effect::MediaCacheGeneration::current();
    freshScene();
    build("L0: 0-9");
    edit.getCurrentScene()->view.cursorFrame = 4;
    const std::size_t steps = history().steps.size();
    EditCommand::clearCache();
    EXPECT_EQ(calls, (std::vector<std::string>{"files I"}));
    EXPECT_EQ(plugin.calls(), "IC");
    EXPECT_NE(Effect::MediaCacheGeneration::current(), generation);
    EXPECT_EQ(history().steps.size(), steps);
    EXPECT_FALSE(undo.isGroupOpen());
}

// The input service's answers for a few files, and the boxes and dialogs
// that a scene made from a file goes through.
class SceneFromFileTest : public CreationCommandTest {
protected:
    SceneFromFileTest()
    {
        // The extension arrives without its dot, while the lambdas below compare the end of a
        // whole path and include it.
        effects->hasInputExtension = [](const std::wstring& extension, int) {
            return extension == L"wav" || extension == L"avi" || extension == L"svg" || extension == L"png";
        };
        // Answers for one stream at a time: the wav exists only as audio and the others only as
        // video, so asking for the wrong stream gives the same nullopt as an unknown file.
        effects->getInputFile = [](const std::wstring& path, int stream) -> std::optional<Effect::InputFileInfo> {
            Effect::InputFileInfo info;
            if (path.ends_with(L".wav") && stream == Effect::InputStream::Audio) {
                info.audio = true;
            } else if (path.ends_with(L".avi") && stream == Effect::InputStream::Video) {
                info.video = true;
                info.videoFrameCount = 10;
            } else if ((path.ends_with(L".png") || path.ends_with(L".svg")) &&
                       stream == Effect::InputStream::Video) {
                info.video = true;
                info.videoFrameCount = 1;
            } else {
                return std::nullopt;
            }
            return info;
        };
        // Counts the call before looking at the path, so a read that finds nothing is counted as
        // well. An svg would get nullopt here.
        project->getMediaFileInfo = [this](const std::wstring& path) -> std::optional<Edit::MediaFileInfo> {
            ++mediaReads;
            if (path.ends_with(L".wav")) {
                return Edit::MediaFileInfo{2, 0, 0, 0, 0, 22050};
            }
            if (path.ends_with(L".avi")) {
                return Edit::MediaFileInfo{3, 640, 360, 30000, 1001, 48000};
            }
            if (path.ends_with(L".png")) {
                return Edit::MediaFileInfo{1, 20, 10, 1, 1, 0};
            }
            return std::nullopt;
        };
        // Records the values before answering, so a cancelled dialog is also found in shown.
        project->showSceneDialog = [this](Edit::SceneDialogValues& values) {
            shown.push_back(values);
            return accept;
        };
        core->postCommand = [this](Event::EventCommandType, std::intptr_t,
                                   std::unique_ptr<Event::CommandPayload> payload) {
            // The cast gives null for a missing payload or one of another type. That is recorded
            // as "?", so an unexpected message makes the comparison of errors fail instead of
            // passing unseen.
            const auto* text = dynamic_cast<const Event::Payload<std::wstring>*>(payload.get());
            errors.push_back(text ? text->value : L"?");
            return true;
        };
    }

    System::ScopedHooks<Effect::EffectHooks> effects{Effect::effectHooks()};
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    std::vector<Edit::SceneDialogValues> shown;
    std::vector<std::wstring> errors;
    int mediaReads = 0;
    bool accept = true;
};

// One file and the values its dialog should open with. Where made is false, the size and rate
// columns are not compared. reads is the number of calls to getMediaFileInfo.
struct FileCase {
    const wchar_t* path;
    bool made;
    std::int32_t width, height, rate, scale, audioRate;
    int reads;
};

TEST_F(SceneFromFileTest, SceneTakesTheFilesFormat)
{
    // Where the reader answers 0, another value takes its place: the wav has no picture and gets
    // 32 × 32 at 1/1, and the png has no sound and gets 44100, the rate set on the current scene
    // below. The svg is made without a read, at 256 × 256.
    const FileCase cases[] = {
        {L"/tmp/voice.wav", true, 32, 32, 1, 1, 22050, 1},
        {L"/tmp/clip.avi", true, 640, 360, 30000, 1001, 48000, 1},
        {L"/tmp/still.png", true, 20, 10, 1, 1, 44100, 1},
        // A loader for SVG comes only from a reader that names one.
        {L"/tmp/logo.svg", true, 256, 256, 1, 1, 44100, 0},
        {L"/tmp/notes.txt", false, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.path));
        // A successful case leaves its new scene current, so each case goes back to scene 0. The
        // check that the id is no longer 0 depends on this.
        edit.setCurrentScene(0, false);
        scene().audioRate = 44100;
        shown.clear();
        errors.clear();
        mediaReads = 0;
        EXPECT_EQ(EditCommand::createSceneFromFile(c.path, 0), c.made);
        EXPECT_EQ(mediaReads, c.reads);
        if (!c.made) {
            // An unsupported file gives exactly one message, and the dialog is never opened.
            EXPECT_EQ(errors, std::vector<std::wstring>{L"このファイルには対応していません"});
            EXPECT_TRUE(shown.empty());
            continue;
        }
        EXPECT_TRUE(errors.empty());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, L"シーンを作成");
        EXPECT_EQ(shown[0].width, c.width);
        EXPECT_EQ(shown[0].height, c.height);
        EXPECT_EQ(shown[0].videoRate, c.rate);
        EXPECT_EQ(shown[0].videoScale, c.scale);
        EXPECT_EQ(shown[0].audioRate, c.audioRate);
        EXPECT_NE(scene().id, 0) << "the new scene is current";
        ASSERT_TRUE(scene().view.focusObject);
        EXPECT_EQ(scene().view.focusObject->frame.start, 0);
        EXPECT_EQ(scene().view.focusObject->layer, 0);
    }
}

TEST_F(SceneFromFileTest, CancelledDialogMakesNothing)
{
    accept = false;
    edit.setCurrentScene(0, false);
    // The table above shows that this file is accepted, so the false comes from the dialog. The
    // current scene must stay 0.
    EXPECT_FALSE(EditCommand::createSceneFromFile(L"/tmp/voice.wav", 0));
    EXPECT_EQ(scene().id, 0);
}

TEST_F(SceneFromFileTest, UpdateSceneSettingTakesOnlyVideoFiles)
{
    // The png does have a video stream, but of a single frame, and changes nothing, as does the
    // wav. The clip with 10 frames replaces the width, the rate and the audio rate.
    const struct {
        const wchar_t* path;
        std::int32_t width, rate, audioRate;
    } cases[] = {
        {L"/tmp/still.png", 1280, 60, 44100},
        {L"/tmp/voice.wav", 1280, 60, 44100},
        {L"/tmp/clip.avi", 640, 30000, 48000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.path));
        freshScene();
        scene().width = 1280;
        scene().height = 720;
        scene().videoRate = 60;
        scene().videoScale = 1;
        scene().audioRate = 44100;
        const std::size_t steps = history().steps.size();
        edit.updateSceneSetting(c.path);
        EXPECT_EQ(scene().width, c.width);
        EXPECT_EQ(scene().videoRate, c.rate);
        EXPECT_EQ(scene().audioRate, c.audioRate);
        // Changing the settings this way records no undo step, also for the clip, where values do
        // change.
        EXPECT_EQ(history().steps.size(), steps);
    }
}

}  // namespace
