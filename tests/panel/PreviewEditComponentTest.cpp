#include "panel/preview/PreviewEditComponent.h"

#include "panel/preview/PreviewControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/LogCapture.h"
#include "core/SettingService.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "core/WorkerThread.h"
#include "media/ImageBuffer.h"
#include "media/ShaderTestSupport.h"
#include "platform/draw/Bitmap.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "media/XAudio2Service.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"
#include "panel/preview/LevelMeterControl.h"
#include "panel/tool/HistogramComponent.h"
#include "panel/preview/PlayerNavigateControl.h"
#include "panel/preview/PreviewVideoControl.h"
#include "project/Object.h"
#include "window/PopupMenu.h"
#include "platform/ui/Menu.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"

// After the program's headers: the toolkit defines words they use.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

// Only a hang guard, never a speed limit.
constexpr int kWatchdogMs = 120000;

using Render::RenderTaskType;

// Members are built in declaration order and destroyed in reverse, and the tests depend on it: the
// lists and hooks come before the services, so a worker that still posts during teardown finds
// them alive. The constructor's body runs after the members, so the services exist when it fills
// the hooks and changes the scene.
class PreviewEditComponentTest : public testing::Test {
protected:
    // Menus, timers and event processing need the Qt application object, and this runs before the
    // first fixture of the suite is built.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    PreviewEditComponentTest()
    {
        // Records the command and then passes it on to the real window service, so the panel still
        // receives it. Workers call this from their own threads, hence the lock; its scope ends
        // before the forwarding, so the service never runs under postedMutex.
        core->postCommand = [this](Event::EventCommandType type, std::intptr_t value,
                                   std::unique_ptr<Event::CommandPayload> payload) {
            {
                std::lock_guard lock(postedMutex);
                posted.emplace_back(static_cast<int>(type), static_cast<int>(value));
            }
            return Window::WindowService::postCommand(type, value, std::move(payload));
        };
        core->sendCommand = &Window::WindowService::sendCommand;
        // Acts on the clipboard command alone and drops the rest. The payload is a borrowed
        // pointer, so the shared_ptr inside is copied to keep the image alive after the call.
        core->runCommand = [this](Event::EventCommandType type, std::intptr_t,
                                  Event::CommandPayload* payload) {
            if (type != Event::EventCommandType::SetClipboardImage) {
                return;
            }
            using Owned = Event::Payload<std::shared_ptr<const Media::ImageBuffer>>;
            // The cast gives null for a missing payload or one of another type. The null is still
            // stored, so a test can tell a command without an image from no command.
            const auto* owned = dynamic_cast<const Owned*>(payload);
            clipboard.push_back(owned ? owned->value : nullptr);
        };
        // Unequal sides show up swapped axes. With alpha 0.5 the premultiplied and straight bytes
        // differ clearly: red 0.2 is 51 straight but 26 premultiplied.
        Edit::Scene& s = scene();
        s.width = 8;
        s.height = 6;
        s.background = {0.2f, 0.4f, 0.8f, 0.5f};
        s.view.cursorFrame = 3;
    }

    // Refers to the service's own scene, so a change made through it is seen by the panel, the
    // player and the workers without any notice being sent.
    Edit::Scene& scene() { return *System::Singleton<Edit::EditService>::getInstance()->getCurrentScene(); }
    Render::RenderVideoWorker& worker()
    {
        return System::Singleton<Render::RenderService>::getInstance()->getVideoWorker();
    }
    Component::PreviewEditComponent& panel()
    {
        return *System::Singleton<Component::PreviewEditComponent>::getInstance();
    }

    // Plays a red background from the cursor frame, which ends the scene: its frame is the only
    // one to present, however late the ticks come on a busy machine (a later frame would be due
    // by the clock). The player is left playing.
    Render::MoviePlayer& playRedCursorFrame()
    {
        scene().background = {1.0f, 0.0f, 0.0f, 1.0f};
        scene().layers.lastFrame = 3;
        auto& service = *System::Singleton<Render::RenderService>::getInstance();
        Render::MoviePlayer& played = service.getPlayer();
        // A buffer of two frames: the clock starts once both are in and the workers are idle.
        played.bufferTime = 0;
        played.play(static_cast<std::int32_t>(RenderTaskType::EditPlayback), false);
        // Two ticks are needed: this one comes while the workers still have the frames to make,
        // and the one after the waits finds them idle with the buffer filled, so the clock can
        // start and the frame be presented.
        played.onTimer();
        service.getVideoWorker().getThread().waitIdle();
        service.getAudioWorker().getThread().waitIdle();
        played.onTimer();
        return played;
    }

    // Runs the interface thread's queue until the condition holds; false when the guard ran out.
    static bool runUntil(const std::function<bool()>& done)
    {
        // The condition is tested before the guard, so one that already holds returns true without
        // running any events, even with no time left.
        QDeadlineTimer guard(kWatchdogMs);
        while (!done()) {
            if (guard.hasExpired()) {
                return false;
            }
            QCoreApplication::sendPostedEvents();
            // Returns as soon as no events are pending, at the latest after about 10 ms, so the
            // loop polls. A condition that another thread fulfils without posting anything is
            // therefore noticed too.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Opens the panel's context menu; the item at the position is chosen while it is
    // open, after its captions were noted.
    std::vector<std::wstring> chooseFromContextMenu(int position)
    {
        std::vector<std::wstring> captions;
        // Queued before the menu opens, so it fires in the event loop that serves the open menu.
        // Without it nothing would choose an item and onContextMenu would keep waiting.
        QTimer::singleShot(0, [&captions, position] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failed assertion leaves this lambda and not the test; the captions then stay
            // empty, which the caller has to check.
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                captions.push_back(action->text().toStdWString());
            }
            // The position counts separators and greyed items as well: with a paste item at 0 and
            // a separator at 1, the first clipboard item is 2. Return then triggers the active
            // action as a key press by the user would.
            menu->setActiveAction(menu->actions().at(position));
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &key);
        });
        panel().onContextMenu(10, 10);
        return captions;
    }

    // Holds the render worker's thread until released, so that requests stay queued.
    class HeldWorker {
    public:
        explicit HeldWorker(Render::RenderVideoWorker& worker)
        {
            std::promise<void> running;
            std::future<void> started = running.get_future();
            // A promise can't be copied, so it sits in a shared_ptr to let the task be copied. The
            // task holds its own copy of the shared future and never touches this object.
            worker.getThread().addTask(99, [running = std::make_shared<std::promise<void>>(std::move(running)),
                                            released = released_] {
                running->set_value();
                // The time limit keeps a test that never releases the worker from hanging for
                // good.
                released.wait_for(std::chrono::milliseconds(kWatchdogMs));
            });
            // Waits until the task is running, not just queued. From here on the thread is
            // occupied, and whatever is added stays in the queue.
            started.wait_for(std::chrono::milliseconds(kWatchdogMs));
        }
        // Leaving the scope lets the worker go on. Waiting for the worker to be idle inside the
        // scope would block until the watchdog runs out.
        ~HeldWorker() { release_.set_value(); }
        HeldWorker(const HeldWorker&) = delete;
        HeldWorker& operator=(const HeldWorker&) = delete;

    private:
        // Must stay declared before released_, whose initializer takes the future from it.
        std::promise<void> release_;
        std::shared_future<void> released_ = release_.get_future().share();
    };

    // The (command, value) pairs the workers posted, in order.
    std::vector<std::pair<int, int>> postedCommands()
    {
        // Hands out a copy made under the lock, so callers can search it while workers go on
        // posting.
        std::lock_guard lock(postedMutex);
        return posted;
    }
    void clearPosted()
    {
        // Call drainWorkers first: a worker that is still busy could post an old frame's command
        // right after the list was emptied.
        std::lock_guard lock(postedMutex);
        posted.clear();
    }
    bool wasPosted(int type, int value)
    {
        const auto all = postedCommands();
        return std::find(all.begin(), all.end(), std::pair{type, value}) != all.end();
    }
    Render::MoviePlayer& player() { return System::Singleton<Render::RenderService>::getInstance()->getPlayer(); }
    Render::RenderAudioWorker& audioWorker()
    {
        return System::Singleton<Render::RenderService>::getInstance()->getAudioWorker();
    }
    // Lets the workers finish what they were given; posted commands stay queued.
    void drainWorkers()
    {
        worker().getThread().waitIdle();
        worker().waitObjectIdle();
        audioWorker().getThread().waitIdle();
    }
    Component::PlayerNavigateControl& bar() { return panel().getPlayerBar(); }

    std::mutex postedMutex;
    std::vector<std::pair<int, int>> posted;
    // Declared ahead of the services, so it is destroyed after them and their threads.
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    std::vector<std::shared_ptr<const Media::ImageBuffer>> clipboard;
    LogCapture log;
    // The shipped settings: "PreviewSpeed", the thresholds, the style's metrics.
    struct Installed {
        Installed() : folder(TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"})) {}
        // Runs after the services declared below are gone, so none of them loses the install
        // folder's variables while it is still alive.
        ~Installed() { System::FileName::resetVariableList(); }
        std::filesystem::path folder;
    } installed;
    // Comes after the install folder, so the configuration files are in place before the setting
    // service is built.
    System::Singleton<Setting::SettingService> settings;
    // A member instead of a call in the constructor's body, so that it runs at this point of the
    // order, ahead of the render service.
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
    System::Singleton<Component::PreviewEditComponent> preview;
};

// A byte of the background (0.2, 0.4, 0.8) at alpha 0.5, premultiplied or not.
int byteOf(float value)
{
    // Adding 0.5 before the cut rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 0.4
    // gives 102.5, cut to 102. There is no clamping, so the value has to lie within 0 … 1.
    return static_cast<int>(value * 255.0f + 0.5f);
}

TEST_F(PreviewEditComponentTest, TheCursorFrameRenderedByTheWorkerReachesThePanel)
{
    EXPECT_EQ(panel().getFrameBitmap(), nullptr);
    // Showing the panel is itself the request: it asks for the cursor's frame, which the fixture
    // set to 3, and the log line below names that frame.
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
    // The worker logs after it handed the frame over, so the line may come later.
    EXPECT_TRUE(runUntil([this] {
        return log.contains("VERBOSE|Render::RenderVideoWorker::requestRenderingFrame|rendered video frame [3](0)");
    }));
    const Platform::Draw::Bitmap& frame = *panel().getFrameBitmap();
    ASSERT_EQ(frame.getWidth(), 8);
    ASSERT_EQ(frame.getHeight(), 6);
    // Premultiplied 0xAARRGGBB of the cleared background, in every corner.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 0}, std::pair{0, 5}, std::pair{7, 5}}) {
        const std::uint32_t pixel = frame.getPixel(x, y);
        // The alpha byte is 128, and the colours are halved by it: 0.2, 0.4, 0.8 become 0.1, 0.2,
        // 0.4, which is 26, 51 and 102. The tolerance of 1 allows for rounding on the way and
        // still tells them from the straight 51, 102 and 204.
        EXPECT_NEAR(int(pixel >> 24), byteOf(0.5f), 1) << x << "," << y;
        EXPECT_NEAR(int(pixel >> 16 & 0xff), byteOf(0.1f), 1) << x << "," << y;
        EXPECT_NEAR(int(pixel >> 8 & 0xff), byteOf(0.2f), 1) << x << "," << y;
        EXPECT_NEAR(int(pixel & 0xff), byteOf(0.4f), 1) << x << "," << y;
    }
    // Fitted into the panel and centred on the wider axis.
    auto& preview = panel().getPreviewControl();
    const auto r = preview.getFrameRect();
    const float w = float(preview.fullRect.width);
    const float h = float(preview.fullRect.height);
    ASSERT_GT(w, 0.0f);
    // The ratio 8 : 6 is compared by cross-multiplying, which needs no division. In a control of
    // 400 by 400 the frame would be 400 by 300: 400 · 6 = 300 · 8.
    EXPECT_NEAR((r.right - r.left) * 6.0f, (r.bottom - r.top) * 8.0f, 1e-2f);
    EXPECT_TRUE((r.left == 0.0f && r.right == w) || (r.top == 0.0f && r.bottom == h));
    // Equal margins make the two edges add up to the full side: a frame from 50 to 350 in a height
    // of 400 gives 50 + 350 = 400.
    EXPECT_NEAR(r.left + r.right, w, 1e-3f);
    EXPECT_NEAR(r.top + r.bottom, h, 1e-3f);
}

TEST_F(PreviewEditComponentTest, AHiddenPanelRequestsNothingAndShowingItRequestsAtOnce)
{
    panel().setVisible(false);
    panel().requestFrame(3, false);
    // Waiting for the worker first makes the missing log line mean something: a request that had
    // been queued would have been rendered and logged by now.
    worker().getThread().waitIdle();
    worker().waitObjectIdle();
    EXPECT_FALSE(log.contains("rendered video frame"));
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
}

// The player's presented frame reaches the panel through the play-frame listener.
TEST_F(PreviewEditComponentTest, PlaybackShowsThePresentedFrame)
{
    // Selects SDL's dummy audio driver, so playback runs on a machine without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
    Render::MoviePlayer& player = playRedCursorFrame();
    EXPECT_EQ(scene().view.playFrame, 3) << "presented from the cursor on";
    ASSERT_NE(panel().getFrameBitmap(), nullptr);
    // The still frame shown before was about 0x801a3366, so opaque red can only come from
    // playback.
    EXPECT_EQ(panel().getFrameBitmap()->getPixel(0, 0), 0xffff0000u) << "the played frame, not the still one";
    // The helper leaves the player running, so it is stopped before the audio driver setting is
    // taken back and the fixture goes.
    player.stop(false);
    unsetenv("SDL_AUDIODRIVER");
}

// A shown histogram counts each still frame; frames presented while playing are not counted.
TEST_F(PreviewEditComponentTest, StillFramesAndNotPlaybackReachTheHistogram)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Local to the test, so it is gone before the fixture's services, which it was built after.
    System::Singleton<Component::HistogramComponent> histogramPanel;
    Component::HistogramComponent& histogram = *System::Singleton<Component::HistogramComponent>::getInstance();
    // Shown before the preview, so that it is already counting when the first still frame arrives.
    histogram.setVisible(true);
    Component::HistogramHandoff& counted = *histogram.handoff;
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
    // The counting runs on the event service's worker, so the picture being on the panel doesn't
    // yet mean that it was counted.
    System::Singleton<Event::EventService>::getInstance()->getWorker().waitIdle();
    {
        std::lock_guard lock(counted.mutex);
        EXPECT_TRUE(counted.fresh);
        // The frame is the background alone: one value in each strip.
        EXPECT_GT(counted.strips[3].statistics.maximum, 0.0f);
        EXPECT_EQ(counted.strips[3].statistics.minimum, counted.strips[3].statistics.maximum);
        // Cleared by hand, so that a true value after the playback could only come from another
        // count.
        counted.fresh = false;
    }

    Render::MoviePlayer& player = playRedCursorFrame();
    // Checked first, because an unset flag below proves something only if the played frame did
    // reach the panel.
    ASSERT_EQ(panel().getFrameBitmap()->getPixel(0, 0), 0xffff0000u) << "the played frame is shown";
    System::Singleton<Event::EventService>::getInstance()->getWorker().waitIdle();
    {
        // Taken after waitIdle: the counter shares this mutex, and waiting for it with the lock
        // held could block both.
        std::lock_guard lock(counted.mutex);
        EXPECT_FALSE(counted.fresh);
    }
    player.stop(false);
    unsetenv("SDL_AUDIODRIVER");
}

// A histogram shown after the frame came counts the frame the preview shows at once.
TEST_F(PreviewEditComponentTest, AHistogramShownLaterCountsTheShownFrame)
{
    System::Singleton<Component::HistogramComponent> histogramPanel;
    Component::HistogramComponent& histogram = *System::Singleton<Component::HistogramComponent>::getInstance();
    histogram.setVisible(false);
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
    Worker::WorkerThread& counting = System::Singleton<Event::EventService>::getInstance()->getWorker();
    counting.waitIdle();
    Component::HistogramHandoff& counted = *histogram.handoff;
    {
        std::lock_guard lock(counted.mutex);
        ASSERT_FALSE(counted.fresh) << "a hidden histogram counts nothing";
    }
    // No new frame is requested here, so what gets counted is the picture the preview already
    // shows.
    histogram.setVisible(true);
    counting.waitIdle();
    // Held to the end of the test. It is declared after histogramPanel and so is released before
    // the panel and the mutex in its handoff go.
    std::lock_guard lock(counted.mutex);
    EXPECT_TRUE(counted.fresh);
    // The background alone: one value in each strip.
    EXPECT_GT(counted.strips[3].statistics.maximum, 0.0f);
    EXPECT_EQ(counted.strips[3].statistics.minimum, counted.strips[3].statistics.maximum);
}

TEST_F(PreviewEditComponentTest, EachClipboardItemRendersOnceMoreAndPostsTheSceneImage)
{
    struct Case {
        const char* name;
        int position;
        std::uint32_t format;
        // B, G, R, A of the image's first pixel; -1 not checked.
        int bgra[4];
    };
    // 88 drops the alpha: the premultiplied colour as it is; 87 keeps it, straight.
    const Case cases[] = {
        {"plain", 2, 88, {byteOf(0.4f), byteOf(0.2f), byteOf(0.1f), -1}},
        {"with alpha", 3, 87, {byteOf(0.8f), byteOf(0.4f), byteOf(0.2f), byteOf(0.5f)}},
    };
    panel().setVisible(true);
    for (const Case& c : cases) {
        clipboard.clear();
        std::vector<std::wstring> captions;
        {
            // Keeps the copy's render queued while the other keys are cancelled. On a free worker
            // it might already be done, and the cancelling would prove nothing.
            HeldWorker held(worker());
            captions = chooseFromContextMenu(c.position);
            // Still requests and playback give way to nothing of the copy's key.
            for (const auto type : {RenderTaskType::EditPreview, RenderTaskType::ScenePreview,
                                    RenderTaskType::EditPlayback, RenderTaskType::ScenePlayback}) {
                worker().cancelRequests(type);
            }
        }
        // Nothing is selected: a grey paste and a separator stand before them.
        ASSERT_GE(captions.size(), 4u) << c.name;
        EXPECT_EQ(captions[0], L"貼り付け") << c.name;
        EXPECT_EQ(captions[2], L"クリップボードにイメージをコピー") << c.name;
        EXPECT_EQ(captions[3], L"クリップボードにイメージをコピー(背景透過)") << c.name;
        ASSERT_TRUE(runUntil([this] { return !clipboard.empty(); })) << c.name;
        // Exactly one: the copy renders the frame a single time and posts a single image.
        ASSERT_EQ(clipboard.size(), 1u) << c.name;
        const auto& image = clipboard.front();
        ASSERT_NE(image, nullptr) << c.name << ": the image travels with the command";
        EXPECT_EQ(image->format, c.format) << c.name;
        EXPECT_EQ(image->width, 8u) << c.name;
        EXPECT_EQ(image->height, 6u) << c.name;
        // Blue shows the two formats apart: 0.8 at alpha 0.5 is 0.4 premultiplied, byte 102,
        // whereas the straight value stays 204.
        for (int i = 0; i < 4; ++i) {
            if (c.bgra[i] >= 0) {
                EXPECT_NEAR(int(image->pixels.data[i]), c.bgra[i], 1) << c.name << " byte " << i;
            }
        }

        // Its key is the one-off render's: cancelling that key drops it.
        clipboard.clear();
        {
            HeldWorker held(worker());
            chooseFromContextMenu(c.position);
            // Has to happen while the worker is held, since it is the queued request that gets
            // dropped.
            worker().cancelRequests(RenderTaskType::Single);
        }
        worker().getThread().waitIdle();
        worker().waitObjectIdle();
        // With no event to wait for, the workers are drained and the queue is run once. An image
        // that had been rendered after all would have reached the clipboard hook before the check.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(clipboard.empty()) << c.name;
    }
}


constexpr int kFrameCommand = static_cast<int>(Event::EventCommandType::EditPreviewFrame);
constexpr int kAudioCommand = static_cast<int>(Event::EventCommandType::EditPreviewAudio);

TEST_F(PreviewEditComponentTest, ABurstOfCursorMovesRendersOnlyTheNewest)
{
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
    // Finishes the first frame's render and sound, so that clearing the list leaves commands of
    // the burst alone.
    drainWorkers();
    clearPosted();
    {
        HeldWorker held(worker());
        for (int frame = 11; frame <= 15; ++frame) {
            panel().requestFrame(frame, false);
        }
        // Each request cancelled the queued one of its key.
        EXPECT_EQ(worker().getThread().getQueueCount(), 1u);
    }
    drainWorkers();
    EXPECT_TRUE(log.contains("rendered video frame [15]"));
    for (int frame = 11; frame <= 14; ++frame) {
        EXPECT_FALSE(log.contains("rendered video frame [" + std::to_string(frame) + "]")) << frame;
        EXPECT_FALSE(wasPosted(kFrameCommand, frame)) << frame;
    }
    // The frame and its audio come back as commands 0 and 1 with the frame.
    EXPECT_TRUE(wasPosted(kFrameCommand, 15));
    EXPECT_TRUE(wasPosted(kAudioCommand, 15));
}

TEST_F(PreviewEditComponentTest, HiddenOrPlayingPanelsAskForNothingAndHiddenOnesPaintNothing)
{
    panel().setVisible(false);
    panel().requestFrame(4, true);
    Event::EventService& events = *System::Singleton<Event::EventService>::getInstance();
    // Called directly, as the arrival of a rendered frame and a move of the cursor would do, to
    // show that a hidden panel reacts to neither.
    events.frameRenderedListeners.call(1, 4);
    events.cursorFrameListeners.call(5);
    drainWorkers();
    // The list needs no clearing before this, because the panel hasn't been visible yet in this
    // test and nothing else has asked for a frame.
    EXPECT_TRUE(postedCommands().empty());
    EXPECT_EQ(panel().getPreviewControl().canvas->framePaintCount, 0);
    EXPECT_EQ(panel().getFrameBitmap(), nullptr);

    // While the edit preview plays, the player supplies the frames.
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
    drainWorkers();
    clearPosted();
    // Just the state is set and no player is started, so a posted command could come from a still
    // request alone.
    scene().view.playing = true;
    scene().view.playMode = 3;
    panel().requestFrame(6, true);
    events.cursorFrameListeners.call(7);
    drainWorkers();
    EXPECT_TRUE(postedCommands().empty());
    // The scene preview's playback is another mode: the still road runs.
    scene().view.playMode = 4;
    panel().requestFrame(6, false);
    drainWorkers();
    EXPECT_TRUE(wasPosted(kFrameCommand, 6));
    scene().view.playing = false;
}

TEST_F(PreviewEditComponentTest, AudioFollowsTheScrubAndMeterSettings)
{
    // The rows follow two rules. Scrubbing needs playMoveFrameAudio and a move of the cursor, so a
    // plain request never scrubs. Audio is rendered when there is scrubbing or when
    // levelMeterOnlyPlayback is 0, which leaves the fourth row as the one without.
    struct Case {
        const char* name;
        int playMoveFrameAudio;
        int levelMeterOnlyPlayback;
        bool fromCursor;
        bool audio;
        bool scrub;
    };
    const Case cases[] = {
        {"meter only, cursor", 0, 0, true, true, false},
        {"scrub, cursor", 1, 0, true, true, true},
        {"scrub, not from the cursor", 1, 0, false, true, false},
        {"meter during playback only", 0, 1, true, false, false},
        {"meter during playback only, scrub", 1, 1, true, true, true},
    };
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
    // Leaves room for frames 21 to 25, so that none of the cursor moves ends at the scene's last
    // frame.
    scene().layers.lastFrame = 100;
    int frame = 20;
    for (const Case& c : cases) {
        // A new frame number for each case, so that a command from an earlier case can't pass for
        // this one's.
        ++frame;
        drainWorkers();
        // Empties the interface queue before the next request. An audio notice left over from the
        // last case could otherwise take this case's block before it is checked.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        clearPosted();
        player().playMoveFrameAudio = c.playMoveFrameAudio;
        player().levelMeterOnlyPlayback = c.levelMeterOnlyPlayback;
        if (c.fromCursor) {
            System::Singleton<Edit::EditService>::getInstance()->setCursorFrame(frame);
        } else {
            panel().requestFrame(frame, false);
        }
        // Finishes the workers without running the interface queue: the audio notice stays
        // pending, and the scrub block is still in the handoff to be looked at.
        drainWorkers();
        EXPECT_TRUE(wasPosted(kFrameCommand, frame)) << c.name;
        EXPECT_EQ(wasPosted(kAudioCommand, frame), c.audio) << c.name;
        {
            std::lock_guard lock(panel().handoff->levelMutex);
            EXPECT_EQ(panel().handoff->scrub != nullptr, c.scrub) << c.name;
            // Without audio the level isn't written for this frame and still belongs to an earlier
            // one.
            if (c.audio) {
                EXPECT_EQ(panel().handoff->level.frame, frame) << c.name;
            }
        }
        // The audio notice takes the block: the panel keeps none.
        ASSERT_TRUE(runUntil([this] {
            // Locked anew at every poll and free while events run, so the handler of the audio
            // notice can take the mutex.
            std::lock_guard lock(panel().handoff->levelMutex);
            return panel().handoff->scrub == nullptr;
        })) << c.name;
    }
    player().playMoveFrameAudio = 0;
    player().levelMeterOnlyPlayback = 0;
}

TEST_F(PreviewEditComponentTest, TheCallbackCapturesAndSwapsUnderTheirOwnLocks)
{
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
    drainWorkers();
    auto& handoff = *panel().handoff;
    // The width tells which capture the handoff holds: the scene goes from 8 to 10 to 12, and each
    // request below is made after such a change.
    const auto imageWidth = [&handoff] {
        std::lock_guard lock(handoff.capture.imageLock);
        return handoff.capture.image.width;
    };

    // The anchors' lock held: the frame is captured, but not announced before the swap.
    clearPosted();
    scene().width = 10;
    {
        std::unique_lock anchors(handoff.anchorsMutex);
        panel().requestFrame(8, false);
        QDeadlineTimer guard(kWatchdogMs);
        while (imageWidth() != 10u && !guard.hasExpired()) {
            // Yields instead of running events: this thread holds anchorsMutex, and presenting a
            // frame takes the anchors too, which would lock the same mutex twice.
            std::this_thread::yield();
        }
        ASSERT_EQ(imageWidth(), 10u);
        // Gives the callback time to post early if the lock didn't stop it. A slow machine can't
        // make the check fail, since nothing may be posted before the release.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(wasPosted(kFrameCommand, 8));
    }
    drainWorkers();
    EXPECT_TRUE(wasPosted(kFrameCommand, 8));
    {
        std::lock_guard lock(handoff.anchorsMutex);
        // Still set because drainWorkers doesn't run the interface queue, where the panel takes
        // the list and clears the flag.
        EXPECT_TRUE(handoff.anchorsFresh);
    }

    // The capture's lock held: nothing is copied or announced until it is free.
    clearPosted();
    scene().width = 12;
    {
        std::unique_lock capture(handoff.capture.imageLock);
        panel().requestFrame(9, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(wasPosted(kFrameCommand, 9));
        // Read directly because this thread already holds imageLock; imageWidth would lock it a
        // second time. The 10 is the previous capture, untouched while the new one waits.
        EXPECT_EQ(handoff.capture.image.width, 10u);
    }
    drainWorkers();
    EXPECT_TRUE(wasPosted(kFrameCommand, 9));
    EXPECT_EQ(imageWidth(), 12u);
    // The interface thread takes the fresh list and the new picture.
    ASSERT_TRUE(runUntil([this] {
        return panel().getFrameBitmap() != nullptr && panel().getFrameBitmap()->getWidth() == 12;
    }));
    std::lock_guard lock(handoff.anchorsMutex);
    EXPECT_FALSE(handoff.anchorsFresh);
}

TEST_F(PreviewEditComponentTest, StoppingPlaybackResetsTheMeter)
{
    panel().setVisible(true);
    auto& meter = panel().getLevelMeter();
    // Values off the floor, so that a reset to -60 can be seen.
    meter.levels = {-3, -6, -3, -6, -3, -6, -3, -6};
    Event::EventService& events = *System::Singleton<Event::EventService>::getInstance();
    // Neither the end of another mode nor the start of the edit playback may touch the meter; the
    // end of mode 3 does.
    events.playStateListeners.call(100, false);
    events.playStateListeners.call(3, true);
    EXPECT_EQ(meter.levels[0], -3.0f);
    events.playStateListeners.call(3, false);
    for (const float level : meter.levels) {
        EXPECT_EQ(level, -60.0f);
    }
}

TEST_F(PreviewEditComponentTest, RangeEndButtonsFollowTheirTable)
{
    // The pressed side takes the cursor's frame. The other side is kept if the order still holds,
    // or else falls back to the scene's end for a start and to 0 for an end. Beyond the scene,
    // start 350 meets the fallback end 300, and the pair is put in order as 300 … 350.
    struct Case {
        const char* name;
        bool start;  // else the end button
        std::int32_t cursor, from, to, length;
        std::int32_t newFrom, newTo;
    };
    const Case cases[] = {
        {"end with no range", false, 100, -1, -1, 300, 0, 100},
        {"start after the end", true, 150, 0, 100, 300, 150, 300},
        {"start inside", true, 50, 0, 100, 300, 50, 100},
        {"start with no range", true, 40, -1, -1, 300, 40, 300},
        {"start beyond the scene", true, 350, 0, 100, 300, 300, 350},
        {"end after the start", false, 50, 20, 80, 300, 20, 50},
        {"end before the start", false, 10, 20, 80, 300, 0, 10},
    };
    std::vector<std::pair<int, int>> announced;
    Event::EventService& events = *System::Singleton<Event::EventService>::getInstance();
    events.selectRangeListeners.subscribe(this, [&announced](int a, int b) { announced.emplace_back(a, b); });
    for (const Case& c : cases) {
        announced.clear();
        scene().layers.lastFrame = c.length;
        // The view is written directly, which announces nothing, so what the listener notes comes
        // from the button alone.
        scene().view.cursorFrame = c.cursor;
        scene().view.selectedFrameStart = c.from;
        scene().view.selectedFrameEnd = c.to;
        if (c.start) {
            bar().setRangeStart();
        } else {
            bar().setRangeEnd();
        }
        EXPECT_EQ(scene().view.selectedFrameStart, c.newFrom) << c.name;
        EXPECT_EQ(scene().view.selectedFrameEnd, c.newTo) << c.name;
        ASSERT_EQ(announced.size(), 1u) << c.name;
        EXPECT_EQ(announced.front(), std::pair(c.newFrom, c.newTo)) << c.name;
        // The same again changes nothing and announces nothing.
        announced.clear();
        if (c.start) {
            bar().setRangeStart();
        } else {
            bar().setRangeEnd();
        }
        EXPECT_TRUE(announced.empty()) << c.name;
    }
    // The listener refers to the local list and the event service outlives this test's body, so it
    // must be taken out here.
    events.selectRangeListeners.unsubscribe(this);
}

TEST_F(PreviewEditComponentTest, StepButtonsAreEnabledByCursorAndFocus)
{
    // The section buttons look for an edge of the focus object strictly before or after the
    // cursor. At 10 the start itself doesn't count as previous, leaving the end at 50 as next; at
    // 5 both edges lie ahead. Without a focus object both are off.
    struct Case {
        const char* name;
        bool focus;
        std::int32_t cursor;
        bool previousFrame, nextFrame, previousSection, nextSection;
    };
    // The scene ends at 100; the focus object covers 10 … 50.
    const Case cases[] = {
        {"start, no focus", false, 0, false, true, false, false},
        {"end, no focus", false, 100, true, false, false, false},
        {"on the object's start", true, 10, true, true, false, true},
        {"inside the object", true, 30, true, true, true, true},
        {"on the object's end", true, 50, true, true, true, false},
        {"before the object", true, 5, true, true, false, true},
    };
    scene().layers.lastFrame = 100;
    const auto object = std::make_shared<Edit::Object>(0, 10, 50);
    for (const Case& c : cases) {
        scene().view.focusObject = c.focus ? object : nullptr;
        scene().view.cursorFrame = c.cursor;
        // The view was changed without a notice, so the bar has to be told to look again.
        bar().updateButtons();
        using B = Component::PlayerNavigateControl;
        EXPECT_EQ(bar().buttons[B::PreviousFrame]->enabled != 0, c.previousFrame) << c.name;
        EXPECT_EQ(bar().buttons[B::NextFrame]->enabled != 0, c.nextFrame) << c.name;
        EXPECT_EQ(bar().buttons[B::PreviousSection]->enabled != 0, c.previousSection) << c.name;
        EXPECT_EQ(bar().buttons[B::NextSection]->enabled != 0, c.nextSection) << c.name;
        // The other four never grey.
        for (const auto b : {B::PlayPause, B::Stop, B::RangeStart, B::RangeEnd}) {
            EXPECT_NE(bar().buttons[b]->enabled, 0) << c.name;
        }
    }
    scene().view.focusObject = nullptr;
}

TEST_F(PreviewEditComponentTest, TrackBarDragMovesTheCursorTruncatingTowardZero)
{
    // The result is also clamped to the range: 3000 · 100 / 300 = 1000 would take 50 to 1050, and
    // the cursor stops at 100.
    struct Case {
        std::int32_t span, start, dx, cursor;
    };
    // Range 0 … 100: dx · 100 / span, truncated.
    const Case cases[] = {
        {300, 50, -4, 49},   // -1.33 → -1, not -2
        {300, 50, 4, 51},
        {300, 50, 2, 50},    // 0.67 → 0
        {300, 50, 3000, 100},
        {300, 50, -3000, 0},
        {0, 50, 40, 50},     // a track of width 0 ignores the drag
        {7, 50, 1, 64},      // 14.2857 in single precision → 14
    };
    scene().layers.lastFrame = 100;
    for (const Case& c : cases) {
        scene().view.cursorFrame = c.start;
        // Brings the track in line with the cursor that was set directly; the drag starts from the
        // track's value.
        bar().updatePosition();
        ASSERT_EQ(bar().track.getValue(), c.start);
        // Replaces the width that came from the layout, so the expected frames don't depend on the
        // panel's size.
        bar().track.span = c.span;
        bar().track.thumb.onLButtonDown(0, 0);
        bar().track.thumb.onMouseDrag(c.dx, 0);
        EXPECT_EQ(scene().view.cursorFrame, c.cursor) << c.span << " " << c.dx;
        EXPECT_EQ(bar().track.getValue(), c.cursor) << c.span << " " << c.dx;
    }
}

TEST_F(PreviewEditComponentTest, SpeedMenuAndLabel)
{
    // The label leaves normal speed out, while the menu lists it as ×1.0.
    EXPECT_EQ(Component::NavigateControlBase::speedLabel(100), L"");
    EXPECT_EQ(Component::NavigateControlBase::speedLabel(150), L"×1.5");
    struct Case {
        const char* value;
        std::vector<std::wstring> captions;
    };
    const Case cases[] = {
        {"50,100,200", {L"×0.5", L"×1.0", L"×2.0"}},
        {"25,,-5,0,400", {L"×0.2", L"×1.0", L"×4.0"}},  // empty is 100; 0 and below skipped
    };
    // A reference to the live setting: insertSpeedMenu parses the text each time it builds a menu,
    // so a new text takes effect at once.
    auto& setting = System::Singleton<Setting::SettingService>::getInstance()->system.config.getValue("PreviewSpeed");
    const std::string shipped = setting.text;
    for (const Case& c : cases) {
        setting.text = c.value;
        Window::PopupMenu menu;
        bar().insertSpeedMenu(menu);
        ASSERT_EQ(Platform::Ui::itemCount(menu.menu), 1) << c.value;
        EXPECT_EQ(Platform::Ui::positionText(menu.menu, 0), L"再生速度");
        const Platform::Ui::MenuHandle sub = Platform::Ui::subMenuAt(menu.menu, 0);
        ASSERT_EQ(Platform::Ui::itemCount(sub), static_cast<int>(c.captions.size())) << c.value;
        for (int i = 0; i < static_cast<int>(c.captions.size()); ++i) {
            EXPECT_EQ(Platform::Ui::positionText(sub, i), c.captions[static_cast<std::size_t>(i)]) << c.value;
        }
    }
    // Choosing ×2.0 labels the track bar; ×1.0 clears the label.
    setting.text = "50,100,200";
    for (const auto& [position, speed, label] :
         {std::tuple{2, 200, std::wstring(L"×2.0")}, std::tuple{1, 100, std::wstring()}}) {
        Window::PopupMenu menu;
        bar().insertSpeedMenu(menu);
        const Platform::Ui::MenuHandle sub = Platform::Ui::subMenuAt(menu.menu, 0);
        // Runs the item's action through the command number found in the submenu, without opening
        // a menu. A number that isn't registered makes at() throw and fails the test.
        menu.commands.at(Platform::Ui::positionCommand(sub, position))();
        EXPECT_EQ(player().speed, speed);
        EXPECT_EQ(bar().track.label, label);
    }
    setting.text = "50,x";
    Window::PopupMenu menu;
    // An entry that isn't a number throws instead of being skipped like those of 0 and below.
    EXPECT_THROW(bar().insertSpeedMenu(menu), std::exception);
    setting.text = shipped;
}

TEST_F(PreviewEditComponentTest, VolumeDragAndHiddenPlay)
{
    // Two pixels make one step, upwards is louder, and the half step is cut toward zero: -3 gives
    // 1.5, so 50 becomes 51, and 1 leaves 50. The ends clamp: 20 down from 3 would be -7 and gives
    // 0.
    struct Case {
        std::int32_t start, dy, volume;
    };
    const Case cases[] = {{3, 20, 0}, {50, -2, 51}, {50, -3, 51}, {99, -40, 100}, {50, 1, 50}};
    for (const Case& c : cases) {
        player().volume = c.start;
        bar().volume.onLButtonDown(1, 1);
        bar().volume.onMouseDrag(0, c.dy);
        EXPECT_EQ(player().volume, c.volume) << c.start << " by " << c.dy;
        // Ends this drag before the next case presses the button with another starting volume.
        bar().volume.onCaptureEnd();
    }
    // The drags showed the value's tip; the tip's window goes before the toolkit does.
    Window::ToolTips::reset();
    player().volume = 100;
    panel().setVisible(false);
    // On a hidden panel the button must not start the player.
    bar().playOrPause();
    EXPECT_FALSE(player().isPlaying());
}


// A worker hands over frames whose every pixel holds its frame number while the interface
// thread presents them: no presented picture mixes two frames.
TEST_F(PreviewEditComponentTest, HandedOverFramesAreNeverMixed)
{
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
    drainWorkers();
    // Stays below 256, because each frame number is stored in a single byte and has to be told
    // from the others.
    constexpr int kFrames = 200;
    constexpr std::uint32_t kSide = 64;
    auto handoff = panel().handoff;
    // This list and the two numbers below are touched by the interface thread alone, so they need
    // no lock.
    std::vector<std::string> mixed;
    int presented = 0;
    int lastShown = 0;
    Event::EventService& events = *System::Singleton<Event::EventService>::getInstance();
    // After the panel's own listener: the bitmap is the one just presented.
    events.frameRenderedListeners.subscribe(this, [&](int type, int) {
        const Platform::Draw::Bitmap* bitmap = panel().getFrameBitmap();
        // The side of 64 differs from the scene's width of 8, which keeps pictures made by the
        // real renderer out of the check.
        if (type != 1 || bitmap == nullptr || bitmap->getWidth() != static_cast<int>(kSide)) {
            return;
        }
        ++presented;
        const std::uint32_t first = bitmap->getPixel(0, 0);
        for (int y = 0; y < bitmap->getHeight(); ++y) {
            for (int x = 0; x < bitmap->getWidth(); ++x) {
                // A frame has one value throughout, so a single pixel unlike the first means that
                // two frames were mixed. Returning here leaves lastShown at the last whole
                // picture.
                if (bitmap->getPixel(x, y) != first) {
                    mixed.push_back(std::to_string(x) + "," + std::to_string(y));
                    return;
                }
            }
        }
        // Red, green and blue are equal and opaque, so neither the channel order nor
        // premultiplying changes them, and the lowest byte is the frame number.
        lastShown = static_cast<int>(first & 0xff);
    });
    std::thread worker([handoff] {
        for (int frame = 1; frame <= kFrames; ++frame) {
            {
                // Covers the replacing as well as the filling: the assignment exchanges the pixel
                // memory the interface thread may be about to read.
                std::lock_guard lock(handoff->capture.imageLock);
                Media::ImageBuffer& image = handoff->capture.image;
                // A row is 64 · 4 = 256 bytes without padding, so the loop below can run through
                // the 4096 pixels with one index.
                image = Media::ImageBuffer(28, kSide, kSide, kSide * 4);
                auto* bytes = static_cast<std::uint8_t*>(image.pixels.data);
                // R, G, B the frame number, opaque.
                for (std::uint32_t i = 0; i < kSide * kSide; ++i) {
                    bytes[i * 4] = bytes[i * 4 + 1] = bytes[i * 4 + 2] = static_cast<std::uint8_t>(frame);
                    bytes[i * 4 + 3] = 255;
                }
            }
            {
                // Taken after the image lock was released, in the same order as the render
                // callback: picture, anchors, then the command.
                std::lock_guard lock(handoff->anchorsMutex);
                handoff->anchors.clear();
                handoff->anchorsFresh = true;
            }
            // Posted last, so that the picture and the anchors are complete when the interface
            // thread hears of them. It passes through the fixture's hook, which is how wasPosted
            // sees it.
            Event::postEventCommand(Event::EventCommandType::EditPreviewFrame, frame);
        }
    });
    // The interface thread presents while the worker writes.
    const bool finished = runUntil([&] { return wasPosted(kFrameCommand, kFrames) && lastShown == kFrames; });
    worker.join();
    // The listener refers to locals of this test, so it is removed before they go.
    events.frameRenderedListeners.unsubscribe(this);
    EXPECT_TRUE(finished);
    EXPECT_GT(presented, 0);
    EXPECT_TRUE(mixed.empty()) << mixed.size() << " mixed pictures, first at " << (mixed.empty() ? "" : mixed[0]);
}

}  // namespace
