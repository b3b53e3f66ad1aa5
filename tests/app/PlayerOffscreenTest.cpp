// The player in real time: the window service's loop drives its tick, SDL's disk
// driver takes its sound, and a worker thread renders a 440 Hz tone for each of the first
// ninety frames and silence after them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "core/LogCapture.h"
#include "QtApplication.h"
#include "app/Hooks.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/WorkerThread.h"
#include "media/AudioBuffer.h"
#include "media/XAudio2Service.h"
#include "media/MediaHooks.h"
#include "project/EditService.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/MediaCacheHooks.h"
#include "render/MoviePlayer.h"
#include "render/RenderHooks.h"
#include "effect/EffectHooks.h"
#include "window/LayoutHooks.h"
#include "window/MouseCursor.h"
#include "window/WindowFooter.h"
#include "window/WindowHooks.h"
#include "window/WindowService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

// Only a hang guard, never a speed limit.
constexpr int kWatchdogMs = 60000;
constexpr double kToneHz = 440.0;
constexpr float kToneLevel = 0.5f;
constexpr std::int32_t kToneFrames = 90;

// Frames come without an image; each block holds the tone at its place in the scene, or
// silence past the tone's frames.
class ToneWorkers final : public Render::PlayerWorkers {
public:
    explicit ToneWorkers(Render::MoviePlayer*& player) : player_(player) {}

    void requestFrame(Render::RenderTaskType mode, std::int32_t, std::int32_t frame,
                      const Render::FrameCallback&) override
    {
        thread_.addTask(static_cast<std::int32_t>(mode), [this, frame] { player_->onFrameArrived(frame, nullptr); });
    }
    void requestAudio(Render::RenderTaskType mode, std::int32_t, std::int32_t frame,
                      const Render::AudioCallback& callback) override
    {
        thread_.addTask(static_cast<std::int32_t>(mode), [frame, callback] {
            Media::AudioBuffer block;
            block.resize(1600, 2);
            for (std::int32_t i = 0; i < 1600; ++i) {
                const double t = (1600.0 * frame + i) / 48000.0;
                block.getChannelData(0)[i] = block.getChannelData(1)[i] =
                    frame < kToneFrames ? kToneLevel * static_cast<float>(std::sin(2.0 * M_PI * kToneHz * t)) : 0.0f;
            }
            callback(frame, block);
        });
    }
    std::size_t queuedVideoTasks() override { return thread_.getQueueCount(); }
    std::size_t queuedAudioTasks() override { return thread_.getQueueCount(); }
    void cancelVideo(Render::RenderTaskType mode) override { cancel(mode); }
    void cancelAudio(Render::RenderTaskType mode) override { cancel(mode); }
    void setPlaybackFrame(std::int32_t) override {}

private:
    void cancel(Render::RenderTaskType mode)
    {
        thread_.cancelTasks(static_cast<std::int32_t>(mode));
        thread_.waitIdle();
    }

    Render::MoviePlayer*& player_;
    Worker::WorkerThread thread_{"ToneWorker"};
};

class PlayerOffscreenTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    PlayerOffscreenTest()
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        App::fillHooks();
        Edit::Scene& s = scene();
        s.videoRate = 30;
        s.videoScale = 1;
        s.audioRate = 48000;
        s.layers.lastFrame = kToneFrames - 1;
        s.view.cursorFrame = 0;
        player = std::make_unique<Render::MoviePlayer>(*edit.getInstance(), *audio.getInstance(),
                                                       std::make_unique<ToneWorkers>(raw), Render::systemClockSource());
        raw = player.get();
        player->volume = 50;
        Event::EventService& service = *events.getInstance();
        service.frameRenderedListeners.subscribe(this, [this](int mode, int frame) {
            frames.push_back(frame);
            if (frames.size() == 1) {
                const Window::WindowFooter& footer = windows.getInstance()->getFooter();
                firstFooter = footer.getStatus();
                firstProgress = footer.getProgress();
            }
            modes.push_back(mode);
        });
        service.playStateListeners.subscribe(this, [this](int, bool playing) { stopped = !playing; });
        service.cursorFrameListeners.subscribe(this, [this](int frame) { cursorMoves.push_back(frame); });
    }
    ~PlayerOffscreenTest() override
    {
        player.reset();
        events.getInstance()->removeListeners(this);
        unsetenv("SDL_AUDIODRIVER");
    }

    Edit::Scene& scene() { return *edit.getInstance()->getCurrentScene(); }

    bool runUntilStopped()
    {
        QDeadlineTimer guard(kWatchdogMs);
        while (!stopped) {
            if (guard.hasExpired()) {
                return false;
            }
            // A pause from outside the tick, as a key would.
            if (stopAfter >= 0 && !frames.empty() && frames.back() >= stopAfter) {
                player->stop(stopReturn);
            }
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // sox's view of the disk file: the line of its statistics, after the silences are cut.
    static std::string soxStat(const char* what)
    {
        const char* file = std::getenv("SDL_DISKAUDIOFILE");
        const std::string command = std::string("sox -t raw -r 48000 -e floating-point -b 32 -c 2 '") + file +
                                    "' -n remix 1 silence 1 0.01 1% reverse silence 1 0.01 1% reverse stat 2>&1";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, pipe) != nullptr) {
                if (std::string(line).find(what) == 0) {
                    out = line;
                }
            }
            pclose(pipe);
        }
        const auto colon = out.find(':');
        return colon == std::string::npos ? std::string() : out.substr(colon + 1);
    }

    LogCapture log;
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    System::ScopedHooks<Media::MediaHooks> media{Media::mediaHooks()};
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    System::ScopedHooks<Effect::EffectHooks> effect{Effect::effectHooks()};
    System::ScopedHooks<Window::WindowHooks> window{Window::windowHooks()};
    System::ScopedHooks<Window::LayoutHooks> layout{Window::layoutHooks()};
    System::ScopedHooks<Cache::MediaCacheHooks> caches{Cache::mediaCacheHooks()};
    System::ScopedHooks<Render::RenderHooks> render{Render::renderHooks()};
    // The window service reads the shipped style.
    struct Installed {
        Installed() { TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"}); }
        ~Installed() { System::FileName::resetVariableList(); }
    } installed;
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Event::EventService> events;
    System::Singleton<Media::XAudio2Service> audio;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    System::Singleton<Window::MouseCursor> cursor;
    System::Singleton<Window::WindowService> windows;
    Render::MoviePlayer* raw = nullptr;
    std::unique_ptr<Render::MoviePlayer> player;
    std::vector<int> frames;
    std::vector<int> modes;
    std::vector<int> cursorMoves;
    std::wstring firstFooter;
    double firstProgress = -1.0;
    int stopAfter = -1;
    bool stopReturn = false;
    bool stopped = false;
};

TEST_F(PlayerOffscreenTest, NinetyFramesPlayThreeSecondsOfToneAndReturn)
{
    // Two seconds of silence follow the tone to the scene's end: however late a busy machine's
    // sound device takes the samples, the stop at the end cuts only silence.
    const std::int32_t lastFrame = kToneFrames + 59;
    scene().layers.lastFrame = lastFrame;
    const std::string started = "INFO|Media::XAudio2Service::play|start audio player";
    // A player that falls behind the clock (its sound ran dry) skips ahead by design and starts
    // its sound again; such a play is repeated from a fresh device, six plays at most, since a
    // machine busy with a whole parallel build can starve several plays in a row.
    for (int attempt = 1;; ++attempt) {
        frames.clear();
        modes.clear();
        cursorMoves.clear();
        stopped = false;
        const long startsBefore = log.count(started);
        player->play(3, false);
        EXPECT_EQ(cursor.getInstance()->getCursor(), Window::CursorShape::AppStarting);
        ASSERT_TRUE(runUntilStopped()) << "played on past the watchdog";
        // Closes the device, so the file holds everything played; the next play opens it afresh.
        audio.getInstance()->releasePlayer();
        if (log.count(started) - startsBefore == 1) {
            break;
        }
        ASSERT_LT(attempt, 6) << "the sound ran dry and started again in each of six plays";
    }
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), lastFrame);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_LT(frames[i - 1], frames[i]) << "frames go back at " << i;
    }
    EXPECT_GT(frames.size(), static_cast<std::size_t>(lastFrame + 1) / 2) << "most frames are shown";
    EXPECT_TRUE(std::all_of(modes.begin(), modes.end(), [](int mode) { return mode == 3; }));
    EXPECT_EQ(cursorMoves, std::vector<int>{0}) << "the cursor goes back to where play began";
    EXPECT_EQ(scene().view.cursorFrame, 0);
    EXPECT_EQ(cursor.getInstance()->getCursor(), Window::CursorShape::Arrow);

    const double length = std::atof(soxStat("Length (seconds)").c_str());
    EXPECT_NEAR(length, 3.0, 0.1) << "the tone between the silences";
    const double frequency = std::atof(soxStat("Rough   frequency").c_str());
    EXPECT_NEAR(frequency, kToneHz, 10.0);
    // "Volume" 50 halves the tone.
    const double peak = std::atof(soxStat("Maximum amplitude").c_str());
    EXPECT_NEAR(peak, kToneLevel * 0.5, 0.02);
}

TEST_F(PlayerOffscreenTest, BufferedPlaybackShowsItsBufferingUntilTheSoundStarts)
{
    stopAfter = 10;
    player->play(3, true);
    EXPECT_EQ(windows.getInstance()->getFooter().getStatus(), L"");
    ASSERT_TRUE(runUntilStopped()) << "played on past the watchdog";
    // The footer's text with the share of the buffer filled, as "(%3.1f%%)" wrote it.
    EXPECT_EQ(firstFooter.rfind(L"バッファリング中 (", 0), 0u) << "shown until the sound starts";
    EXPECT_EQ(firstFooter.substr(firstFooter.size() - 2), L"%)");
    EXPECT_GT(firstProgress, 0.0);
    EXPECT_EQ(frames.front(), 0);
    EXPECT_EQ(windows.getInstance()->getFooter().getStatus(), L"") << "cleared at the stop";
    EXPECT_EQ(scene().view.cursorFrame, frames.back()) << "a pause stays at the last shown frame";
}

}  // namespace

namespace {

// Scene-preview playback ends on the scene preview through the program's hook:
// back to its "preview.frame", or the frame reached on a pause. The panel itself is
// tested with the render service (panel tests); here the hook is watched on its way.
TEST_F(PlayerOffscreenTest, AStopOfTheScenePreviewMovesTheScenePreview)
{
    Render::RenderHooks& hooks = *render;
    ASSERT_TRUE(hooks.setScenePreviewFrame);
    std::vector<std::pair<std::int32_t, std::int32_t>> reached;
    const auto program = hooks.setScenePreviewFrame;
    hooks.setScenePreviewFrame = [&reached, program](std::int32_t frame, std::int32_t flag) {
        reached.emplace_back(frame, flag);
        program(frame, flag);
    };
    edit.getInstance()->project.previewSceneId = scene().id;
    scene().view.previewFrame = 4;
    for (const bool returnToStart : {true, false}) {
        stopped = false;
        frames.clear();
        stopAfter = 8;
        stopReturn = returnToStart;
        player->play(4, false);
        ASSERT_TRUE(runUntilStopped());
        ASSERT_FALSE(modes.empty());
        EXPECT_EQ(modes.back(), 4);
        ASSERT_FALSE(reached.empty());
        EXPECT_EQ(reached.back().second, 0);
        EXPECT_EQ(reached.back().first, returnToStart ? 4 : scene().view.playFrame);
        EXPECT_GE(scene().view.playFrame, 8);
    }
    EXPECT_EQ(reached.size(), 2u);
}

}  // namespace
