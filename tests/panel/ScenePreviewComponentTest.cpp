/*
 * Exercises the scene preview panel against live edit, render, audio and window services. Two
 * plain tests build bare scenes and check how an embedding effect's answer becomes a frame of the
 * shown scene. The other tests use a fixture that creates the services in member order, gives the
 * project two small scenes and builds the panel last. Posted commands pass a recording hook on
 * their way to the window service, so a test acts on the panel, drains the workers and then reads
 * what was posted. Menus are answered from a callback queued before they open.
 */
#include "panel/preview/ScenePreviewComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/WorkerThread.h"
#include "effect/EffectBase.h"
#include "media/ShaderTestSupport.h"
#include "media/XAudio2Service.h"
#include "panel/preview/PreviewControl.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "project/EditService.h"
#include "project/Layer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/MoviePlayer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "window/MouseCursor.h"
#include "window/WindowService.h"

// After the program's headers: the toolkit defines words they use.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

// Only a hang guard, never a speed limit.
constexpr int kScenePreviewWatchdogMs = 120000;

using Component::ScenePreviewComponent;

// An effect that embeds scene `sceneId` and answers the time the test gives it; it notes the
// time each call receives.
class ScenePreviewLinkEffect final : public Effect::EffectBase {
public:
    using Answer = std::function<bool(std::int32_t frame, double& time)>;
    ScenePreviewLinkEffect(std::uint8_t kind, std::int32_t sceneId, Answer answer)
        : EffectBase(L"link", kind, Effect::EffectMedia::Video), sceneId(sceneId), answer(std::move(answer))
    {
    }
    // A negative sceneId matches no scene, which is how a test case makes an effect that embeds
    // nothing.
    bool usesReferenceScene(Edit::Scene& scene) override { return sceneId >= 0 && scene.id == sceneId; }
    // The incoming time is noted before the answer can overwrite it, so received shows what the
    // walk handed over and not what this effect made of it. An empty answer counts as a refusal;
    // calling an empty std::function would throw.
    bool getReferenceSceneTime(Edit::Scene&, std::int32_t frame, double& time) override
    {
        received.push_back(time);
        return answer && answer(frame, time);
    }
    // There is no copy to be had from this effect, so an object that carries it must not be
    // duplicated through create().
    std::shared_ptr<EffectBase> create() override { return nullptr; }

    std::int32_t sceneId;
    Answer answer;
    std::vector<double> received;
};

// Builds an answer that ignores both the frame and the incoming time. A test that uses it
// therefore depends only on the object's place and the fixed offset.
ScenePreviewLinkEffect::Answer linkAt(double seconds)
{
    return [seconds](std::int32_t, double& time) {
        time = seconds;
        return true;
    };
}

// One object to place in the shown scene. The end frame belongs to the object: 100 to 199 is 100
// frames long, so an offset of 99 frames still hits it and one of 100 does not.
struct ScenePreviewLinkSpec {
    std::int32_t layer;
    std::int32_t start;
    std::int32_t end;
    // Effects in order: kind, switched off, answer (empty: embeds nothing).
    struct Effect {
        std::uint8_t kind;
        bool off;
        std::optional<double> seconds;
    };
    std::vector<Effect> effects;
};

// One row of the table: the objects of the shown scene, the frame it shows now, from which the
// distance to each candidate is measured, and the frame the search must return, with -1 for no
// match.
struct ScenePreviewLinkCase {
    const char* name;
    std::vector<ScenePreviewLinkSpec> objects;
    std::int32_t previewFrame;
    std::vector<std::int32_t> hiddenLayers;
    std::int32_t expected;
};

constexpr std::uint8_t kScenePreviewInput = Effect::EffectKind::Input;
constexpr std::uint8_t kScenePreviewFilter = Effect::EffectKind::Filter;

// 30 fps: 1/3 s is 10 frames, 0.7 s is 21 frames (20.999… before the small addition).
TEST(ScenePreviewLinkedFrameTest, TheNearestCandidateOfVisibleObjectsWins)
{
    // A candidate is the object's start plus the answered time in frames. With candidates 110 and
    // 310, a shown frame of 250 is 140 away from the first and 60 from the second, so 310 wins; at
    // 210 both are 100 away and the first listed one is kept. An answer of -0.1 s gives 97, before
    // the start at 100, and 100/30 s gives 200, past the end at 199, so both yield -1.
    const std::vector<ScenePreviewLinkCase> cases = {
        {"one object", {{0, 100, 199, {{kScenePreviewInput, false, 1.0 / 3.0}}}}, 0, {}, 110},
        {"rounded toward zero after the small addition", {{0, 100, 199, {{kScenePreviewInput, false, 0.7}}}}, 0, {}, 121},
        {"the nearer of two",
         {{0, 100, 199, {{kScenePreviewInput, false, 1.0 / 3.0}}}, {1, 300, 399, {{kScenePreviewInput, false, 1.0 / 3.0}}}},
         250, {}, 310},
        {"the first of two at the same distance",
         {{0, 100, 199, {{kScenePreviewInput, false, 1.0 / 3.0}}}, {1, 300, 399, {{kScenePreviewInput, false, 1.0 / 3.0}}}},
         210, {}, 110},
        {"a hidden layer is ignored",
         {{0, 100, 199, {{kScenePreviewInput, false, 1.0 / 3.0}}}, {1, 300, 399, {{kScenePreviewInput, false, 1.0 / 3.0}}}},
         250, {1}, 110},
        {"a switched-off scene effect ends the walk",
         {{0, 100, 199, {{kScenePreviewInput, true, 1.0}, {kScenePreviewFilter, false, 1.0 / 3.0}}}}, 0, {}, -1},
        {"a switched-off filter is skipped",
         {{0, 100, 199, {{kScenePreviewFilter, true, 2.0}, {kScenePreviewFilter, false, 1.0 / 3.0}}}}, 0, {}, 110},
        {"an offset before the object", {{0, 100, 199, {{kScenePreviewInput, false, -0.1}}}}, 0, {}, -1},
        {"an offset past the object's end", {{0, 100, 199, {{kScenePreviewInput, false, 100.0 / 30.0}}}}, 0, {}, -1},
        {"the object's last frame", {{0, 100, 199, {{kScenePreviewInput, false, 99.0 / 30.0}}}}, 0, {}, 199},
        {"no embedding effect", {{0, 100, 199, {{kScenePreviewInput, false, std::nullopt}}}}, 0, {}, -1},
    };
    for (const ScenePreviewLinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Scenes are built anew for each row, so objects and hidden layers of one row cannot reach
        // the next. The edited scene has id 1, the id the embedding effects are given below.
        Edit::Scene shown(0, 0);
        Edit::Scene edited(1, 1);
        shown.videoRate = 30;
        shown.videoScale = 1;
        shown.view.previewFrame = c.previewFrame;
        for (const ScenePreviewLinkSpec& spec : c.objects) {
            // addObject returns the object's index within its layer, which is needed to fetch it
            // again and attach the effects.
            const std::size_t index = shown.layers.addObject(spec.layer, spec.start, spec.end);
            const auto& object = shown.layers.ensureLayer(spec.layer).objects[index];
            for (const ScenePreviewLinkSpec::Effect& e : spec.effects) {
                auto effect = std::make_shared<ScenePreviewLinkEffect>(e.kind, e.seconds ? 1 : -1,
                                                           e.seconds ? linkAt(*e.seconds) : ScenePreviewLinkEffect::Answer());
                effect->disable = e.off;
                object->effects.list.push_back(effect);
            }
        }
        // Layers are hidden before the objects are listed, so the row holds whether the listing or
        // the frame search is what drops them.
        for (const std::int32_t layer : c.hiddenLayers) {
            shown.layers.ensureLayer(layer).layer->hide = true;
        }
        const auto objects = ScenePreviewComponent::findLinkedObjects(shown, edited);
        // The cursor frame 7 has no influence on the result here, because the answers made by
        // linkAt ignore it.
        EXPECT_EQ(ScenePreviewComponent::findLinkedFrame(objects, shown, edited, 7), c.expected);
    }
}

TEST(ScenePreviewLinkedFrameTest, TimePassesFromEffectToEffectAndObjectsOffTheirLayerAreSkipped)
{
    Edit::Scene shown(0, 0);
    Edit::Scene edited(3, 1);
    shown.videoRate = 30;
    shown.videoScale = 1;
    // Frames 60 to 89 are 30 frames, which at 30 fps is the 1.0 s that the first effect is
    // expected to receive.
    const std::size_t index = shown.layers.addObject(2, 60, 89);
    const auto object = shown.layers.ensureLayer(2).objects[index];
    // The first halves what it receives, the second refuses: the first's answer counts.
    auto first = std::make_shared<ScenePreviewLinkEffect>(kScenePreviewInput, 3, [](std::int32_t frame, double& time) {
        // The cursor frame of the edited scene must arrive unchanged, not converted to a frame of
        // the object.
        EXPECT_EQ(frame, 42);
        time /= 2.0;
        return true;
    });
    // Writes a time and still refuses. This separates two rules: the refused 0.0 must not become
    // the result, which would give frame 60 instead of 75, yet it is what the next effect
    // receives.
    auto second = std::make_shared<ScenePreviewLinkEffect>(kScenePreviewFilter, 3, [](std::int32_t, double& time) {
        time = 0.0;
        return false;
    });
    auto third = std::make_shared<ScenePreviewLinkEffect>(kScenePreviewFilter, 3, [](std::int32_t, double&) { return false; });
    object->effects.list = {first, second, third};
    const auto objects = ScenePreviewComponent::findLinkedObjects(shown, edited);
    // Once per embedding effect.
    ASSERT_EQ(objects.size(), 3u);
    // 30 frames are 1 s; halved, 15 frames after the start.
    EXPECT_EQ(ScenePreviewComponent::findLinkedFrame(objects, shown, edited, 42), 75);
    ASSERT_EQ(first->received.size(), 3u);
    EXPECT_DOUBLE_EQ(first->received[0], 1.0);
    // Once per object, not per listing: each walk starts at the object's length again.
    EXPECT_DOUBLE_EQ(first->received[1], 1.0);
    // What the second left in it reaches the third.
    ASSERT_FALSE(third->received.empty());
    EXPECT_DOUBLE_EQ(third->received[0], 0.0);

    // The list was made while the object was still on its layer and goes on holding it. The search
    // must notice the change by itself and skip the object before asking its effects, hence the
    // empty received list.
    object->layer = -1;
    first->received.clear();
    EXPECT_EQ(ScenePreviewComponent::findLinkedFrame(objects, shown, edited, 42), -1);
    EXPECT_TRUE(first->received.empty());
}

// Holds the services, the panel and the record of posted commands. Members are built in the order
// of declaration and destroyed in reverse, so their order is part of the setup: moving one changes
// which services exist when another starts or ends.
class ScenePreviewComponentTest : public testing::Test {
protected:
    // The Qt application has to exist before the first fixture is constructed, since the members
    // already create windows.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    ScenePreviewComponentTest()
    {
        // Records type and value, then forwards the command so that the program still acts on it.
        // The inner block drops the lock before forwarding; a further post made from within the
        // service would otherwise wait for a mutex its own thread holds.
        core->postCommand = [this](Event::EventCommandType type, std::intptr_t value,
                                   std::unique_ptr<Event::CommandPayload> payload) {
            {
                std::lock_guard lock(postedMutex);
                posted.emplace_back(static_cast<int>(type), static_cast<int>(value));
            }
            return Window::WindowService::postCommand(type, value, std::move(payload));
        };
        core->sendCommand = &Window::WindowService::sendCommand;
        // Both scenes end at frame 100, the upper limit that the clamping checks rely on. The 8
        // pixel width is what the rendered bitmap is compared with.
        for (const std::int32_t id : {0, 1}) {
            Edit::Scene& s = *edit.getInstance()->project.getOrCreateScene(id);
            s.width = 8;
            s.height = 6;
            s.layers.lastFrame = 100;
            s.name = id == 0 ? L"Root" : L"Scene1";
        }
        // The panel is created last, when the hooks are set and both scenes exist.
        preview.emplace();
    }
    ~ScenePreviewComponentTest() override
    {
        // Playback is stopped first so that it feeds the workers no more, then the workers finish
        // what they have, and only then the panel goes. A test may already have destroyed it;
        // resetting an empty optional does nothing.
        player().stop(false);
        drainWorkers();
        preview.reset();
    }

    ScenePreviewComponent& panel() { return *System::Singleton<ScenePreviewComponent>::getInstance(); }
    Edit::EditService& editService() { return *edit.getInstance(); }
    // The result of the lookup is dereferenced unchecked, so the id must belong to an existing
    // scene. After a test erases scene 1, only 0 may be asked for.
    Edit::Scene& scene(std::int32_t id) { return *editService().project.findScene(id); }
    Render::MoviePlayer& player() { return render.getInstance()->getPlayer(); }
    Render::RenderVideoWorker& videoWorker() { return render.getInstance()->getVideoWorker(); }
    Render::RenderAudioWorker& audioWorker() { return render.getInstance()->getAudioWorker(); }
    // Waits until both workers have nothing left to do. It must not be called while a HeldWorker
    // is alive on this thread: the held task ends only on release, so the wait would last until
    // the watchdog time runs out.
    void drainWorkers()
    {
        videoWorker().getThread().waitIdle();
        videoWorker().waitObjectIdle();
        audioWorker().getThread().waitIdle();
    }
    // Returns the values posted for one type in the order of posting. The copy is made under the
    // lock, so the caller can compare it while other threads go on posting.
    std::vector<int> postedValues(Event::EventCommandType type)
    {
        std::lock_guard lock(postedMutex);
        std::vector<int> values;
        for (const auto& [t, v] : posted) {
            if (t == static_cast<int>(type)) {
                values.push_back(v);
            }
        }
        return values;
    }
    void clearPosted()
    {
        std::lock_guard lock(postedMutex);
        posted.clear();
    }
    // Tests the condition before handling events, so one that already holds returns at once with
    // no event processed. Otherwise posted events are delivered and the loop runs for up to 10 ms
    // per round, until the condition holds or the watchdog expires, which gives false.
    static bool runUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer guard(kScenePreviewWatchdogMs);
        while (!done()) {
            if (guard.hasExpired()) {
                return false;
            }
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    // Opens a menu; the item at the position is chosen while it is open, after its captions
    // and enabled states were noted.
    std::vector<std::pair<std::wstring, bool>> chooseFromMenu(const std::function<void()>& open, int position)
    {
        std::vector<std::pair<std::wstring, bool>> items;
        // The timer is queued before open() is called because the menu runs its own event loop and
        // open() returns only after it closes. The zero timeout fires inside that loop, when the
        // menu is the active popup. Since items is captured by reference, open() must not return
        // before the timer has fired.
        QTimer::singleShot(0, [&items, position] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                items.emplace_back(action->text().toStdWString(), action->isEnabled());
            }
            // A negative position only notes the items and closes the menu without choosing one.
            if (position < 0) {
                menu->close();
                return;
            }
            // The position counts separators too, as they are actions of the menu. Making the
            // action active and sending Return takes the same path as a choice by keyboard, which
            // also ends the menu's loop.
            menu->setActiveAction(menu->actions().at(position));
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &key);
        });
        open();
        return items;
    }

    // Holds the worker's thread until released, so that requests stay queued.
    class HeldWorker {
    public:
        // Queues a blocking task and returns once it runs, so tasks added afterwards are sure to
        // wait behind it. The future is taken before the promise is moved away. The promise then
        // sits in a shared_ptr because it cannot be copied, and a callable stored in std::function
        // must be copyable.
        explicit HeldWorker(Worker::WorkerThread& thread)
        {
            std::promise<void> running;
            std::future<void> started = running.get_future();
            thread.addTask(99, [running = std::make_shared<std::promise<void>>(std::move(running)),
                                released = released_] {
                running->set_value();
                released.wait_for(std::chrono::milliseconds(kScenePreviewWatchdogMs));
            });
            started.wait_for(std::chrono::milliseconds(kScenePreviewWatchdogMs));
        }
        // Lets the task end but does not wait for it. A test that needs the queued requests done
        // has to drain the workers afterwards.
        ~HeldWorker() { release_.set_value(); }
        HeldWorker(const HeldWorker&) = delete;
        HeldWorker& operator=(const HeldWorker&) = delete;

    private:
        // Must stay above released_, which is initialised from it.
        std::promise<void> release_;
        std::shared_future<void> released_ = release_.get_future().share();
    };

    // The mutex and the list stand before the hooks and the services, so they outlive them and a
    // command posted while a service shuts down can still be recorded.
    std::mutex postedMutex;
    std::vector<std::pair<int, int>> posted;
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    LogCapture log;
    // Placed before the settings, so the install folder exists when the setting service is
    // created, and the variable list is reset only after that service and all later members are
    // gone.
    struct Installed {
        Installed() : folder(TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"})) {}
        ~Installed() { System::FileName::resetVariableList(); }
        std::filesystem::path folder;
    } installed;
    System::Singleton<Setting::SettingService> settings;
    struct Shaders {
        Shaders() { ShaderTest::shared(); }
    } shaders;
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    System::Singleton<Media::XAudio2Service> audio;
    System::Singleton<Render::RenderService> render;
    System::Singleton<Window::MouseCursor> cursor;
    System::Singleton<Window::WindowService> windows;
    // Optional, so that the constructor can build the panel after the scenes and a test can
    // destroy it early.
    std::optional<System::Singleton<ScenePreviewComponent>> preview;
};

TEST_F(ScenePreviewComponentTest, TheShownSceneIsPublishedOnlyWhileThePanelIsShown)
{
    // Choosing a scene while hidden must not publish it; the later setVisible(true) has to do that
    // with the scene chosen before.
    editService().project.previewSceneId = 1;
    panel().setScene(1);
    ASSERT_TRUE(panel().isHidden());
    EXPECT_EQ(ScenePreviewComponent::getPublishedScene(), std::nullopt);
    panel().setVisible(true);
    EXPECT_EQ(ScenePreviewComponent::getPublishedScene(), std::optional<std::int32_t>(1));
    panel().setScene(0);
    EXPECT_EQ(ScenePreviewComponent::getPublishedScene(), std::optional<std::int32_t>(0));
    EXPECT_EQ(editService().project.previewSceneId, 0);
    panel().setVisible(false);
    EXPECT_EQ(ScenePreviewComponent::getPublishedScene(), std::nullopt);
    panel().setVisible(true);
    // Destroyed while still visible, so the destructor itself has to withdraw the published scene.
    preview.reset();
    EXPECT_EQ(ScenePreviewComponent::getPublishedScene(), std::nullopt);
}

TEST_F(ScenePreviewComponentTest, AHiddenPanelStoresAndRequestsNothing)
{
    scene(0).view.previewFrame = 5;
    panel().setFrame(20, false);
    EXPECT_EQ(scene(0).view.previewFrame, 5);
    // Without the wait, a request wrongly sent to a worker could still be under way and the empty
    // lists would prove nothing.
    drainWorkers();
    EXPECT_TRUE(postedValues(Event::EventCommandType::ScenePreviewFrame).empty());
    EXPECT_TRUE(postedValues(Event::EventCommandType::ScenePreviewAudio).empty());
}

TEST_F(ScenePreviewComponentTest, StillVideoRequestsReplaceQueuedOnesWhileAudioRequestsAllRun)
{
    panel().setVisible(true);
    // Whatever showing the panel has caused is finished and forgotten first, so that the lists
    // below hold the three requests alone.
    drainWorkers();
    clearPosted();
    {
        // With both threads blocked, the requests for 5, 6 and 7 pile up. The video queue keeps
        // the last one and the audio queue keeps all three. The shown frame is already 7 while
        // nothing has run, so it is stored by setFrame and not by a worker.
        const HeldWorker heldVideo(videoWorker().getThread());
        const HeldWorker heldAudio(audioWorker().getThread());
        for (const std::int32_t frame : {5, 6, 7}) {
            panel().setFrame(frame, false);
        }
        EXPECT_EQ(scene(0).view.previewFrame, 7);
    }
    drainWorkers();
    EXPECT_EQ(postedValues(Event::EventCommandType::ScenePreviewFrame), std::vector<int>{7});
    EXPECT_EQ(postedValues(Event::EventCommandType::ScenePreviewAudio), (std::vector<int>{5, 6, 7}));
    // Clamped to the scene's length.
    panel().setFrame(1000, false);
    EXPECT_EQ(scene(0).view.previewFrame, 100);
    panel().setFrame(-3, false);
    EXPECT_EQ(scene(0).view.previewFrame, 0);
    // The bitmap reaches the control through the event loop, so events must be processed until it
    // is there.
    ASSERT_TRUE(runUntil([this] { return panel().getPreviewControl().getBitmap() != nullptr; }));
    EXPECT_EQ(panel().getPreviewControl().getBitmap()->getWidth(), 8);
}

TEST_F(ScenePreviewComponentTest, ADragMovesOneFramePerPixelClampedAndTheWheelSteps)
{
    panel().setVisible(true);
    scene(0).view.previewFrame = 10;
    panel().onLButtonDown(5, 5);
    // Each dx is the distance from the press at frame 10, not from the previous move: 5 gives 15,
    // -4 gives 6, -50 would give -40 and is held at 0, 1000 is held at 100, and 0 returns to 10.
    const struct {
        std::int32_t dx;
        std::int32_t frame;
    } steps[] = {{5, 15}, {-4, 6}, {-50, 0}, {1000, 100}, {0, 10}};
    for (const auto& step : steps) {
        panel().onMouseDrag(step.dx, 0);
        EXPECT_EQ(scene(0).view.previewFrame, step.frame) << step.dx;
    }
    // A positive turn of 120 goes one frame back, from 10 to 9; two negative ones then lead to 11.
    panel().onMouseWheel(0, 0, 120);
    EXPECT_EQ(scene(0).view.previewFrame, 9);
    panel().onMouseWheel(0, 0, -120);
    panel().onMouseWheel(0, 0, -120);
    EXPECT_EQ(scene(0).view.previewFrame, 11);
}

TEST_F(ScenePreviewComponentTest, AClickWithoutMovingPlaysAndASecondPauses)
{
    panel().setVisible(true);
    ASSERT_FALSE(player().isPlaying());
    panel().onLButtonDown(5, 5);
    panel().onLButtonUp(5, 5);
    ASSERT_TRUE(player().isPlaying());
    EXPECT_TRUE(editService().getCurrentScene()->view.playing);
    EXPECT_EQ(editService().getCurrentScene()->view.playMode, 4);
    // While the scene plays, neither the drag nor the wheel moves the shown frame.
    const std::int32_t shown = scene(0).view.previewFrame;
    panel().onLButtonDown(5, 5);
    panel().onMouseDrag(30, 0);
    panel().onMouseWheel(0, 0, -120);
    EXPECT_EQ(scene(0).view.previewFrame, shown);
    // The release still counts as a click although the mouse was dragged by 30, because the drag
    // was ignored during playback.
    panel().onLButtonUp(5, 5);
    EXPECT_FALSE(player().isPlaying());
    // A hidden panel plays nothing.
    panel().setVisible(false);
    panel().onLButtonUp(5, 5);
    EXPECT_FALSE(player().isPlaying());
}

TEST_F(ScenePreviewComponentTest, TheCursorMovesTheEditedSceneDirectlyAndOthersThroughTheirSceneObjects)
{
    panel().setVisible(true);
    // Showing the edited scene.
    editService().setCursorFrame(12);
    EXPECT_EQ(scene(0).view.previewFrame, 12);
    panel().linkCursorFrame = 0;
    editService().setCursorFrame(14);
    EXPECT_EQ(scene(0).view.previewFrame, 12);
    panel().linkCursorFrame = 1;

    // Showing scene 1, whose object at 40 embeds the edited root scene 1 s (30 frames) later.
    // The stand-in effect cannot render: its requests are dropped before the workers run.
    drainWorkers();
    const HeldWorker heldVideo(videoWorker().getThread());
    const HeldWorker heldAudio(audioWorker().getThread());
    // Declared after the two held workers and so destroyed before them: the requests are cancelled
    // while the threads are still blocked. In the other order a worker could start on the effect
    // that cannot render.
    struct Dropped {
        ~Dropped()
        {
            video.cancelRequests(Render::RenderTaskType::ScenePreview);
            audio.cancelRequests(Render::RenderTaskType::ScenePreview);
        }
        Render::RenderVideoWorker& video;
        Render::RenderAudioWorker& audio;
    } dropped{videoWorker(), audioWorker()};
    Edit::Scene& other = scene(1);
    const std::size_t index = other.layers.addObject(0, 40, 99);
    other.layers.ensureLayer(0).objects[index]->effects.list = {std::make_shared<ScenePreviewLinkEffect>(kScenePreviewInput, 0, linkAt(1.0))};
    editService().project.previewSceneId = 1;
    // The scene id was written straight into the project, so the panel learns of it, and of the
    // new scene object, only through this refresh.
    panel().refresh();
    ASSERT_EQ(panel().getShownScene()->id, 1);
    ASSERT_EQ(panel().getLinkedObjects().size(), 1u);
    // The answer is a fixed 1 s whatever the cursor frame, so the object at 40 gives 40 + 30 = 70.
    editService().setCursorFrame(20);
    EXPECT_EQ(other.view.previewFrame, 70);
    // Without the link the shown frame stays.
    panel().linkSceneFrame = 0;
    // Set away from 70, so that a move made despite the switched-off link would show.
    other.view.previewFrame = 3;
    editService().setCursorFrame(21);
    EXPECT_EQ(other.view.previewFrame, 3);
}

TEST_F(ScenePreviewComponentTest, ADeletedSceneFallsBackToSceneZero)
{
    panel().setVisible(true);
    editService().project.previewSceneId = 1;
    panel().refresh();
    EXPECT_EQ(panel().getShownScene()->id, 1);
    EXPECT_EQ(ScenePreviewComponent::getPublishedScene(), std::optional<std::int32_t>(1));
    // The project still names scene 1 after the erase. The refresh has to replace the id in the
    // project and the published value as well as the scene it shows.
    editService().project.scenes.erase(1);
    panel().refresh();
    EXPECT_EQ(panel().getShownScene()->id, 0);
    EXPECT_EQ(editService().project.previewSceneId, 0);
    EXPECT_EQ(ScenePreviewComponent::getPublishedScene(), std::optional<std::int32_t>(0));
}

TEST_F(ScenePreviewComponentTest, TheContextMenuTogglesItsSettings)
{
    panel().setVisible(true);
    const std::vector<std::wstring> captions = {
        L"同じシーンのフレーム移動に連動", L"参照シーンのフレーム移動に連動",
        L"音量レベルメーターの表示(シーン再生)", L"フレーム移動時に音声を再生(シーン再生)"};
    struct Toggle {
        int position;
        std::function<std::int32_t()> value;
    };
    // Each getter reads the live setting, so the same one serves before and after the choice. The
    // position is both the item's place in the menu and the index of its caption.
    const std::vector<Toggle> toggles = {
        {0, [this] { return panel().linkCursorFrame; }},
        {1, [this] { return panel().linkSceneFrame; }},
        {2, [this] { return player().visibleLevelMeterScene; }},
        {3, [this] { return player().playMoveFrameAudioScene; }},
    };
    for (const Toggle& toggle : toggles) {
        SCOPED_TRACE(toggle.position);
        const std::int32_t before = toggle.value();
        const auto items = chooseFromMenu([this] { panel().onContextMenu(0, 0); }, toggle.position);
        // More items may follow; the four captions must merely come first and in this order.
        ASSERT_GE(items.size(), captions.size());
        for (std::size_t i = 0; i < captions.size(); ++i) {
            EXPECT_EQ(items[i].first, captions[i]);
        }
        runUntil([] { return true; });
        EXPECT_EQ(toggle.value(), before != 0 ? 0 : 1);
    }
    EXPECT_TRUE(log.contains("Component::ScenePreviewComponent::setVisibleLevelMeterScene|set visible level meter"));
}

TEST_F(ScenePreviewComponentTest, ThePlayerBarMenuGreysByThePlayState)
{
    panel().setVisible(true);
    struct Case {
        bool playing;
        std::vector<std::pair<std::wstring, bool>> items;
    };
    // The idle case has to come first, since nothing stops the player again before the fixture
    // ends. Separators show up as enabled items with an empty caption.
    const std::vector<Case> cases = {
        {false,
         {{L"再生", true}, {L"一時停止", false}, {L"停止", false}, {L"", true},
          {L"再生バッファの最大まで取得して再生", true}, {L"", true}, {L"指定時間に移動", true}}},
        {true,
         {{L"再生", false}, {L"一時停止", true}, {L"停止", true}, {L"", true},
          {L"再生バッファの最大まで取得して再生", false}, {L"", true}, {L"指定時間に移動", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playing);
        if (c.playing) {
            player().play(4, false);
            ASSERT_TRUE(player().isPlaying());
        }
        const auto items = chooseFromMenu([this] { panel().getPlayerBar().onContextMenu(0, 0); }, -1);
        EXPECT_EQ(items, c.items);
    }
}

// "指定時間に移動" opens the time dialog on the shown frame: OK moves the shown scene there, within
// the scene; Cancel moves nothing.
TEST_F(ScenePreviewComponentTest, ThePlayerBarMenuMovesToTheTimeGivenInTheDialog)
{
    panel().setVisible(true);
    scene(0).view.previewFrame = 12;
    constexpr int kOk = 6;
    constexpr int kCancel = 2;
    struct Case {
        const wchar_t* seconds;
        int command;
        const wchar_t* opened;
        std::int32_t frame;
    };
    // The cases build on each other: every dialog must open on the frame the one before it left.
    // At 30 fps 1.5 s is frame 45, the cancelled 2 s leaves 45, and 10 s would be frame 300 and is
    // held at the scene's last frame, 100.
    const Case cases[] = {
        {L"1.5", kOk, L"12", 45},
        {L"2", kCancel, L"45", 45},
        {L"0", kOk, L"45", 0},
        {L"10", kOk, L"0", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        std::wstring opened;
        int shown = 0;
        // Installed before the menu opens because the choice itself opens the dialog. The second
        // input holds the current frame and is read before the seconds go into the first, as that
        // entry could change it.
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            ++shown;
            const std::vector<QWidget*> inputs = Platform::Ui::dialogInputs(window);
            ASSERT_EQ(inputs.size(), 2u);
            opened = Platform::Ui::controlText(inputs[1]);
            Platform::Ui::setControlText(inputs[0], c.seconds);
            Platform::Ui::pressDialogCommand(window, c.command);
        });
        const auto items = chooseFromMenu([this] { panel().getPlayerBar().onContextMenu(0, 0); }, 6);
        // The driver refers to locals of this round, so it is removed before they go out of scope.
        Platform::Ui::setDialogDriver({});
        ASSERT_EQ(items.size(), 7u);
        EXPECT_EQ(items[6].first, L"指定時間に移動");
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(scene(0).view.previewFrame, c.frame);
    }
    EXPECT_EQ(scene(1).view.previewFrame, 0);
}

}  // namespace
