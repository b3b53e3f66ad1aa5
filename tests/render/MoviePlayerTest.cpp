/*
 * Drives the movie player against a hand-moved clock and fake workers, so that timing, buffering,
 * sound restarts and level metering can be checked without real waiting. The fixture owns the time
 * and records what the player sends out: requests, cancels, wait handles, footer texts, cursor
 * changes and presented frames. A typical test calls play, moves the clock, delivers frames or
 * sound blocks, calls onTimer for one tick and compares the records. Nothing arrives by itself, so
 * the order of these calls decides what the player sees. The later tests feed the level meter
 * directly and read back the record that belongs to the play frame.
 */
#include "render/MoviePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

#include "RenderWorkerFixture.h"
#include "core/ScopedHooks.h"
#include "media/AudioBuffer.h"
#include "media/XAudio2Service.h"
#include "project/ProjectHooks.h"
#include "render/RenderHooks.h"

namespace {

using Render::MoviePlayer;
using Render::RenderTaskType;

// Passed to play as the mode, and visible again in the records: the fake writes "cancel video 3"
// for this one. On stop the two modes differ: 3 places the scene's edit cursor, 4 reports a
// preview frame through a hook.
constexpr std::int32_t kEdit = 3;
constexpr std::int32_t kScene = 4;
// Microseconds: the fake clock counts them.
constexpr std::int64_t kFrequency = 1000000;

// The workers as the player sees them: requests are written down and delivered by hand.
class FakeWorkers final : public Render::PlayerWorkers {
public:
    // The callback is dropped on purpose, since tests hand video frames in through onFrameArrived.
    // A request therefore stays unanswered until a test answers it.
    void requestFrame(RenderTaskType mode, std::int32_t, std::int32_t frame, const Render::FrameCallback&) override
    {
        videoRequests.push_back(frame);
        modes.push_back(static_cast<int>(mode));
    }
    // Unlike video, sound is answered through the callback given here, so it is kept at the same
    // index as its frame number. Both vectors must grow together.
    void requestAudio(RenderTaskType, std::int32_t, std::int32_t frame, const Render::AudioCallback& callback) override
    {
        audioRequests.push_back(frame);
        audioCallbacks.push_back(callback);
    }
    // Both counts are set by the test and do not follow the recorded requests. A test that wants
    // the player to see waiting work has to write them itself.
    std::size_t queuedVideoTasks() override { return videoQueued; }
    std::size_t queuedAudioTasks() override { return audioQueued; }
    // A cancel is noted in call order but leaves the recorded requests and callbacks in place, so
    // a test can still deliver a block after the player has cancelled it.
    void cancelVideo(RenderTaskType mode) override { journal.push_back("cancel video " + std::to_string(int(mode))); }
    void cancelAudio(RenderTaskType mode) override { journal.push_back("cancel audio " + std::to_string(int(mode))); }
    // Kept for the simulated worker in playWithRenderCost, which skips requests below this frame.
    void setPlaybackFrame(std::int32_t frame) override { playbackFrame = frame; }

    std::vector<std::int32_t> videoRequests;
    std::vector<std::int32_t> audioRequests;
    std::vector<int> modes;
    std::vector<Render::AudioCallback> audioCallbacks;
    std::size_t videoQueued = 0;
    std::size_t audioQueued = 0;
    std::vector<std::string> journal;
    std::int32_t playbackFrame = -1;
};

// One video frame's block of a constant value.
Media::AudioBuffer constantBlock(float left, float right, std::int32_t samples = 1600)
{
    // The default of 1600 samples is one frame at 30 fps when there are 48000 samples a second. A
    // constant value makes the levels easy to work out: peak and RMS of a block of 0.5 are both
    // 0.5.
    Media::AudioBuffer block;
    block.resize(samples, 2);
    for (std::int32_t i = 0; i < samples; ++i) {
        block.getChannelData(0)[i] = left;
        block.getChannelData(1)[i] = right;
    }
    return block;
}

class MoviePlayerTest : public RenderTest::ServicesTest {
public:
    MoviePlayerTest()
    {
        // Set before the player is built and any voice is opened, because SDL reads the variable
        // when its audio starts. The destructor takes it away again.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // 30 fps with last frame 89 gives 90 frames, or three seconds. The frame numbers and times
        // expected in the tests rest on these values unless a test sets its own rate.
        scene().videoRate = 30;
        scene().videoScale = 1;
        scene().layers.lastFrame = 89;
        auto fake = std::make_unique<FakeWorkers>();
        // The raw pointer is taken before ownership moves into the player. It is valid just as
        // long as the player lives.
        workers = fake.get();
        Render::PlayClockSource source;
        source.counter = [this] { return now; };
        source.frequency = kFrequency;
        // A spin costs no real time: it jumps the fake clock to the target and notes it. The max
        // keeps a target already past from turning the clock back.
        source.spinUntil = [this](std::int64_t target) {
            spins.push_back(target);
            now = std::max(now, target);
        };
        player.emplace(edit(), *audio.getInstance(), std::move(fake), source);
        // The callback that would run on each timer signal is ignored; tests call onTimer
        // themselves, so one call is exactly one tick.
        hooks->addWaitHandle = [this](Sync::WaitHandle handle, std::function<void()>) { waits.push_back(handle.fd); };
        hooks->removeWaitHandle = [this](Sync::WaitHandle handle) { removed.push_back(handle.fd); };
        // Text and optional extra are joined into one string, so a cleared footer shows up as an
        // empty entry.
        hooks->setFooterStatus = [this](const std::wstring& text, const std::optional<std::wstring>& extra, double) {
            footer.push_back(text + extra.value_or(L""));
        };
        hooks->setPlayCursor = [this](bool busy) { cursors.push_back(busy); };
        hooks->setScenePreviewFrame = [this](std::int32_t frame, std::int32_t flag) {
            previewFrames.push_back({frame, flag});
        };
        // Subscribed with the fixture as the key, which the destructor uses to remove both
        // listeners. They capture this and must not outlive it.
        events.getInstance()->frameRenderedListeners.subscribe(this, [this](int mode, int frame) {
            presented.push_back(frame);
            presentedModes.push_back(mode);
        });
        events.getInstance()->playStateListeners.subscribe(this, [this](int mode, bool playing) {
            states.push_back({mode, playing});
        });
    }
    ~MoviePlayerTest() override
    {
        // Members are destroyed in reverse order, so the vectors declared after player would go
        // before it. Resetting it first keeps them alive for any hook its destructor may call.
        player.reset();
        events.getInstance()->removeListeners(this);
        unsetenv("SDL_AUDIODRIVER");
    }

    // Puts the play clock at a scene time.
    void setClock(double time) { now = player->getClock().counterAt(time); }
    double clockTime() const { return player->getClock().getTime(); }
    void arrive(std::initializer_list<std::int32_t> frames)
    {
        // The null second argument stands for the picture: these tests look at frame numbers and
        // timing, not at pixels.
        for (const auto frame : frames) {
            player->onFrameArrived(frame, nullptr);
        }
    }
    // Delivers every requested block not yet delivered.
    void deliverAudio(float value = 0.25f)
    {
        // The size is read afresh on each pass, so a block asked for during a delivery is
        // delivered in the same call. deliveredAudio then remembers the position, which keeps a
        // block from being delivered twice.
        for (std::size_t i = deliveredAudio; i < workers->audioCallbacks.size(); ++i) {
            Media::AudioBuffer block = constantBlock(value, value);
            workers->audioCallbacks[i](workers->audioRequests[i], block);
        }
        deliveredAudio = workers->audioCallbacks.size();
    }
    // Answers in the order of the requests, with its own position separate from the sound's.
    // Frames handed in through arrive are not counted here.
    void deliverVideo()
    {
        for (std::size_t i = deliveredVideo; i < workers->videoRequests.size(); ++i) {
            player->onFrameArrived(workers->videoRequests[i], nullptr);
        }
        deliveredVideo = workers->videoRequests.size();
    }

    System::ScopedHooks<Render::RenderHooks> hooks{Render::renderHooks()};
    std::int64_t now = 1000 * kFrequency;
    std::vector<std::int64_t> spins;
    FakeWorkers* workers = nullptr;
    std::optional<MoviePlayer> player;
    std::vector<int> waits;
    std::vector<int> removed;
    std::vector<std::wstring> footer;
    std::vector<bool> cursors;
    std::vector<std::pair<int, int>> previewFrames;
    std::vector<int> presented;
    std::vector<int> presentedModes;
    std::vector<std::pair<int, bool>> states;
    std::size_t deliveredAudio = 0;
    std::size_t deliveredVideo = 0;
};

// Each case queues frames, sets the clock and runs a single tick. A frame is due at its number
// divided by 30, so frame 1 is due at 0.0333 s. At 0.0383 s frame 0 is more than a frame late and
// gives way to frame 1, which is 5 ms late and is shown.
TEST_F(MoviePlayerTest, PresentingFollowsTheClock)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> queued;
        double clock;
        std::vector<int> shown;
        bool spun;
        std::int32_t playFrame;
        std::size_t left;
    };
    const double frame1 = 1.0 / 30.0;
    const std::vector<Case> cases = {
        {"due within 16 ms: waits, then shows on time", {0}, -0.016, {0}, true, 0, 0},
        {"due 17 ms later: stays for a later tick", {0}, -0.017, {}, false, 0, 1},
        {"late with more queued: dropped, the next shown", {0, 1}, frame1 + 0.005, {1}, false, 1, 0},
        {"late and alone: shown", {0}, 0.1, {0}, false, 0, 0},
        {"at most four a tick: four late frames dropped", {0, 1, 2, 3, 4}, 4 * frame1 + 0.001, {}, false, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round: stop(false) leaves the cursor at the play frame, so the next play
        // would otherwise start where the last case ended.
        scene().view.cursorFrame = 0;
        player->play(kEdit, false);
        for (const auto frame : c.queued) {
            player->onFrameArrived(frame, nullptr);
        }
        setClock(c.clock);
        // Cleared after play and the arrivals, so the comparison sees this one tick.
        // presentedModes is left to collect over all cases.
        presented.clear();
        spins.clear();
        player->onTimer();
        EXPECT_EQ(presented, c.shown);
        EXPECT_EQ(spins.empty(), !c.spun);
        if (c.spun) {
            EXPECT_GE(clockTime(), 0.0) << "shown before its time";
            EXPECT_LT(clockTime(), 0.001);
        }
        // Dropped frames move the play frame too: in the last case 0 to 3 are dropped, so it
        // stands at 3 though nothing was shown, and frame 4 stays queued.
        EXPECT_EQ(scene().view.playFrame, c.playFrame);
        EXPECT_EQ(player->getQueuedFrames().size(), c.left);
        player->stop(false);
    }
    // Three of the five cases show one frame each, hence three entries.
    EXPECT_EQ(presentedModes, (std::vector<int>{kEdit, kEdit, kEdit}));
}

// A tick asks for as many frames as the buffer lacks, at most four of each kind. Frames that
// arrived and tasks still waiting both count: 15 - 12 - 1 leaves two video frames, and 30 - 27
// leaves three sound blocks.
TEST_F(MoviePlayerTest, RequestsStayWithinTheBuffer)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> arrived;
        std::size_t videoQueued;
        std::size_t audioQueued;
        std::vector<std::int32_t> video;
        std::vector<std::int32_t> audio;
    };
    // 500 ms at 30 fps: 15 video frames; audio reads a second ahead: 30 blocks.
    const std::vector<Case> cases = {
        {"empty buffer: four of each", {}, 0, 0, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"12 queued, 1 waiting: two more", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1, 27, {0, 1}, {0, 1, 2}},
        {"full: none", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 0, 30, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->play(kEdit, false);
        // Cleared after play so that the lists hold the tick's requests. The arrived frames were
        // put in by hand and not requested, which is why the numbers still begin at 0 in the
        // second case.
        workers->videoRequests.clear();
        workers->audioRequests.clear();
        for (const auto frame : c.arrived) {
            player->onFrameArrived(frame, nullptr);
        }
        workers->videoQueued = c.videoQueued;
        workers->audioQueued = c.audioQueued;
        // Frame 0 is due 300 ms later, beyond the 16 ms a tick will wait. Nothing is presented, so
        // the queue keeps its size and the cursor stays at 0 for the next case.
        setClock(-0.3);
        player->onTimer();
        EXPECT_EQ(player->getVideoBufferFrames(), 15);
        EXPECT_EQ(player->getAudioBufferFrames(), 30);
        EXPECT_EQ(workers->videoRequests, c.video);
        EXPECT_EQ(workers->audioRequests, c.audio);
        EXPECT_TRUE(std::all_of(workers->modes.begin(), workers->modes.end(), [](int m) { return m == kEdit; }));
        player->stop(false);
        // The fake keeps these counts until told otherwise, so they are put back before the next
        // play.
        workers->videoQueued = workers->audioQueued = 0;
        workers->modes.clear();
    }
}

// The buffers follow from the buffer time at 30 fps: 500 ms is 15 frames and 3000 ms is 90, with a
// floor of two video frames. The sound buffer does not go below one second, 30 blocks, but grows
// with the longer time. Speeds below 100 count as 100.
TEST_F(MoviePlayerTest, PlaySettingsDecideRangeSpeedAndBuffers)
{
    struct Case {
        const char* name;
        std::int32_t speed;
        std::int32_t bufferTime;
        std::int32_t previewSelectRange;
        std::int32_t selectStart;
        std::int32_t selectEnd;
        std::int32_t start;
        std::int32_t end;
        double clockSpeed;
        bool stretching;
        std::int32_t videoBuffer;
        std::int32_t audioBuffer;
    };
    const std::vector<Case> cases = {
        {"speed 50 plays at normal speed", 50, 500, 1, -1, -1, 10, 89, 1.0, false, 15, 30},
        {"speed 250 plays 2.5 times as fast, stretched", 250, 500, 1, -1, -1, 10, 89, 2.5, true, 15, 30},
        {"buffer time 0: two frames, one second of audio", 100, 0, 1, -1, -1, 10, 89, 1.0, false, 2, 30},
        {"buffer time 3000", 100, 3000, 1, -1, -1, 10, 89, 1.0, false, 90, 90},
        {"selected range", 100, 500, 1, 20, 40, 20, 40, 1.0, false, 15, 30},
        {"selection open at its end: from the cursor", 100, 500, 1, 20, -1, 10, 89, 1.0, false, 15, 30},
        {"selection ignored when switched off", 100, 500, 0, 20, 40, 10, 89, 1.0, false, 15, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are written before play, which turns them into the range, clock speed and
        // buffer sizes read back below.
        player->speed = c.speed;
        player->bufferTime = c.bufferTime;
        player->previewSelectRange = c.previewSelectRange;
        scene().view.cursorFrame = 10;
        scene().view.selectedFrameStart = c.selectStart;
        scene().view.selectedFrameEnd = c.selectEnd;
        player->play(kEdit, false);
        EXPECT_EQ(player->getStartFrame(), c.start);
        EXPECT_EQ(player->getEndFrame(), c.end);
        EXPECT_DOUBLE_EQ(player->getClock().getSpeed(), c.clockSpeed);
        EXPECT_EQ(audio.getInstance()->isStretching(), c.stretching);
        EXPECT_EQ(player->getVideoBufferFrames(), c.videoBuffer);
        EXPECT_EQ(player->getAudioBufferFrames(), c.audioBuffer);
        // The pre-roll: a third of a second of real time before the start frame.
        EXPECT_NEAR(clockTime(), c.start / 30.0 - 0.333 * c.clockSpeed, 1e-5);
        EXPECT_TRUE(scene().view.playing);
        EXPECT_EQ(scene().view.playFrame, c.start);
        player->stop(false);
    }
}

// In a buffered loop the clock is held far below zero until the buffer is full, then runs over the
// buffered frames again and again. The range shrinks from 90 frames to the 15 that fit in the
// buffer, and both picture and sound are replayed from what is kept.
TEST_F(MoviePlayerTest, BufferedLoopReplaysWithoutNewRequests)
{
    player->play(kEdit, true);
    EXPECT_LT(clockTime(), -1000.0) << "waits for its buffer";
    setClock(-1700.0);
    player->onTimer();
    ASSERT_FALSE(footer.empty());
    EXPECT_EQ(footer.back(), L"バッファリング中(0.0%)");
    // Every request is served at once, until the workers are idle with a full buffer.
    for (int tick = 0; tick < 20 && clockTime() < 0.0; ++tick) {
        deliverVideo();
        deliverAudio();
        player->onTimer();
    }
    ASSERT_GE(clockTime(), 0.0) << "the clock started once the buffer was full";
    EXPECT_EQ(player->getEndFrame(), 14) << "cut to what was requested";
    EXPECT_NE(std::find(footer.begin(), footer.end(), L"バッファリング中(80.0%)"), footer.end());
    deliverAudio();
    // Counted after the last blocks are delivered, as the base for showing that the replay asks
    // for nothing more.
    const auto videoRequests = workers->videoRequests.size();
    const auto audioRequests = workers->audioRequests.size();
    EXPECT_EQ(videoRequests, 15u);

    // Two passes over the 15 frames; the first frame was shown as the clock started.
    std::vector<int> expected;
    for (int pass = 0; pass < 2; ++pass) {
        for (int f = 0; f <= 14; ++f) {
            expected.push_back(f);
        }
    }
    // Steps of 12 ms are shorter than a frame's 33 ms, so each frame gets a tick close to its
    // time. Two passes last one second, about 84 steps, well inside the limit of 200.
    for (int step = 0; step < 200 && presented.size() < expected.size(); ++step) {
        setClock(clockTime() + 0.012);
        player->onTimer();
    }
    EXPECT_EQ(presented, expected);
    EXPECT_EQ(workers->videoRequests.size(), videoRequests) << "no frame rendered again";
    EXPECT_EQ(workers->audioRequests.size(), audioRequests) << "no block rendered again, none twice";
    // Played blocks are still in the player's queue, one for each request, ready for the next
    // pass.
    EXPECT_EQ(player->getQueuedAudio().size(), audioRequests);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(footer.back(), L"") << "the footer clears once the audio runs";
}

// When the voice runs dry while blocks are still to be asked for, the sound is cancelled and moved
// one second ahead to give the workers time. At 0.5 s the new start is 1.5 s, which is frame 45,
// and the same tick asks for 45 to 48.
TEST_F(MoviePlayerTest, UnderrunRestartsTheAudioOneSecondAhead)
{
    player->play(kEdit, false);
    ASSERT_TRUE(audio.getInstance()->hasSourceVoice()) << "SDL's dummy driver opens a voice";
    setClock(0.0);
    player->onTimer();
    ASSERT_TRUE(audio.getInstance()->isPlaying()) << "the audio starts with the clock";
    // Removes the entries made so far, so the cancel checked below must come from the underrun.
    workers->journal.clear();
    // No block has arrived: the voice runs dry.
    setClock(0.5);
    player->onTimer();
    EXPECT_EQ(workers->journal, std::vector<std::string>{"cancel audio 3"});
    EXPECT_FALSE(audio.getInstance()->isPlaying());
    EXPECT_NEAR(player->getStartTime(), 1.5, 1e-6);
    EXPECT_EQ(workers->audioRequests.back(), 48) << "asked again from frame 45 on";
    // The tick adds four requests, so the fourth from the end is the first one after the restart.
    EXPECT_EQ(workers->audioRequests[workers->audioRequests.size() - 4], 45);
    EXPECT_TRUE(player->isPlaying()) << "the video goes on";
}

// The counterpart of the underrun test: the voice is just as empty, but the range has no blocks
// left to ask for. A restart one second ahead would lie past the end and silence the last blocks.
TEST_F(MoviePlayerTest, AVoiceEmptyAfterTheLastBlockWasAskedForIsNoUnderrun)
{
    scene().view.cursorFrame = 87;
    player->play(kEdit, false);
    setClock(87 / 30.0);
    player->onTimer();
    ASSERT_TRUE(audio.getInstance()->isPlaying());
    ASSERT_EQ(workers->audioRequests, (std::vector<int>{87, 88, 89})) << "every block of the range asked for";
    workers->journal.clear();
    // The voice has nothing queued, as when it played the last block before the clock's end.
    setClock(87 / 30.0 + 0.05);
    player->onTimer();
    EXPECT_EQ(workers->journal, std::vector<std::string>{});
    EXPECT_TRUE(audio.getInstance()->isPlaying());
    EXPECT_NEAR(player->getStartTime(), 87 / 30.0, 1e-6) << "not moved a second ahead";
    EXPECT_EQ(workers->audioRequests.size(), 3u);
}

// Stopping cancels both kinds of work, empties the queues and removes the timer handle in either
// mode. Where playback ends up depends on the mode and on returnToStart: mode 3 writes the cursor,
// while mode 4 leaves it at 10 and reports frame 7 or 12 through the preview hook.
TEST_F(MoviePlayerTest, StopFreesEverythingAndPlacesTheCursor)
{
    struct Case {
        const char* name;
        std::int32_t mode;
        bool returnToStart;
        std::int32_t cursor;
        std::vector<std::pair<int, int>> preview;
    };
    const std::vector<Case> cases = {
        {"mode 3, back to start", kEdit, true, 10, {}},
        {"mode 3, pause at the last shown frame", kEdit, false, 12, {}},
        {"mode 4, back to the preview frame", kScene, true, 10, {{7, 0}}},
        {"mode 4, pause", kScene, false, 10, {{12, 0}}},
    };
    edit().project.previewSceneId = scene().id;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().view.cursorFrame = 10;
        scene().view.previewFrame = 7;
        states.clear();
        previewFrames.clear();
        cursors.clear();
        workers->journal.clear();
        player->play(c.mode, false);
        // Taken from the player, so that the clock and the arriving frames below fit the start of
        // either mode.
        const std::int32_t start = player->getStartFrame();
        setClock(start / 30.0);
        player->onTimer();
        deliverAudio();
        arrive({start, start + 1, start + 2});
        // Set by hand to a value different from the cursor's 10 and the preview's 7, so each
        // expected frame shows which source it came from.
        scene().view.playFrame = 12;
        player->stop(c.returnToStart);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(scene().view.playing);
        EXPECT_EQ(states, (std::vector<std::pair<int, bool>>{{c.mode, true}, {c.mode, false}}));
        const std::string m = std::to_string(c.mode);
        EXPECT_EQ(workers->journal, (std::vector<std::string>{"cancel video " + m, "cancel audio " + m}));
        EXPECT_TRUE(player->getQueuedFrames().empty());
        EXPECT_TRUE(player->getQueuedAudio().empty());
        EXPECT_EQ(player->getLevelQueueSize(), 0u);
        EXPECT_EQ(scene().view.cursorFrame, c.cursor);
        EXPECT_EQ(previewFrames, c.preview);
        // The cursor is marked busy by play and released by stop, once each.
        EXPECT_EQ(cursors, (std::vector<bool>{true, false}));
        EXPECT_EQ(footer.back(), L"");
        EXPECT_EQ(removed.back(), player->getTimerHandle().fd);
        // A callback that would come now is not taken.
        arrive({start + 3});
        // This hands over just the blocks still owed. The block below is passed straight to
        // onAudioRendered, so the player gets a late one even when none is owed.
        deliverAudio();
        Media::AudioBuffer late = constantBlock(0.5f, 0.5f);
        player->onAudioRendered(start + 3, late);
        EXPECT_TRUE(player->getQueuedFrames().empty());
        EXPECT_TRUE(player->getQueuedAudio().empty());
        EXPECT_EQ(player->getLevelQueueSize(), 0u);
    }
}

// A stop without a play must raise no event, remove no handle and leave the cursor alone. A second
// play must not take over its mode, start or loop flag, nor register the timer a second time.
TEST_F(MoviePlayerTest, PlayWhilePlayingAndStopWhileStoppedChangeNothing)
{
    scene().view.cursorFrame = 5;
    player->stop(true);
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(scene().view.cursorFrame, 5);

    player->play(kEdit, false);
    // The second play differs from the first in cursor, mode and loop flag, so any value taken
    // from it would show in the checks.
    scene().view.cursorFrame = 30;
    edit().project.previewSceneId = scene().id;
    player->play(kScene, true);
    EXPECT_EQ(player->getMode(), kEdit);
    EXPECT_EQ(player->getStartFrame(), 5);
    EXPECT_FALSE(player->isBufferedLoop());
    EXPECT_EQ(states.size(), 1u);
    EXPECT_EQ(waits.size(), 1u);
}

// beginEdit knows nothing of the player; it reaches stop through the stopPlayer hook. The flag
// must arrive as zero here, since any other value would send the cursor back to frame 3.
TEST_F(MoviePlayerTest, AnEditStopsPlaybackThroughTheProjectHook)
{
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    project->stopPlayer = [this](std::int32_t flag) { player->stop(flag != 0); };
    scene().view.cursorFrame = 3;
    player->play(kEdit, false);
    setClock(0.2);
    arrive({3, 4, 5, 6, 7, 8});
    player->onTimer();
    ASSERT_FALSE(presented.empty());
    // Read from the record because late frames may be dropped on the way: at 0.2 s frame 6 is the
    // one due, and frames 7 and 8 are still ahead.
    const int last = presented.back();
    Edit::beginEdit();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(scene().view.cursorFrame, last) << "an edit leaves the cursor where playback was";
}

// Reaching the end differs from a pause: the play frame is set to 89 even though no frame arrived,
// and the cursor goes back to its start at 80. The clock is put 60 ms past the end frame's time,
// beyond the 50 ms the player lets pass before it stops.
TEST_F(MoviePlayerTest, TheEndOfTheRangeStopsAtTheEndFrameAndReturns)
{
    scene().view.cursorFrame = 80;
    player->play(kEdit, false);
    setClock(89 / 30.0 + 0.06);
    player->onTimer();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(scene().view.playFrame, 89);
    EXPECT_EQ(scene().view.cursorFrame, 80);
}

// A play of the whole range, ticked every 12 ms of the play clock, with a video worker that
// renders each request in `cost` of clock time, one after another, and passes over requests
// below the playback frame as the real worker does. The sound's blocks come at once.
struct TimedPlay {
    // A presented frame with the scene time at which it was shown, so that its delay is clock
    // minus frame / 30.
    struct Shown {
        int frame;
        double clock;
    };
    std::vector<Shown> shown;
    int ticks = 0;
    int rendered = 0;
    int passedOver = 0;
    double endedAt = 0.0;
};

TimedPlay playWithRenderCost(MoviePlayerTest& t, double cost)
{
    TimedPlay play;
    // Seconds become clock counts: a cost of 0.02 is 20000 counts, against 12000 for a tick. A
    // render may thus span several ticks.
    const auto costTicks = static_cast<std::int64_t>(cost * kFrequency);
    const std::int64_t tickLength = 12 * kFrequency / 1000;
    std::deque<std::int32_t> queue;
    std::size_t taken = 0;
    // The request being rendered. It outlives a call of workUntil, because a render that is not
    // done by the tick is finished in a later one.
    std::optional<std::int32_t> running;
    std::int64_t doneAt = 0;
    t.scene().view.cursorFrame = 0;
    t.player->play(kEdit, false);
    // Runs the worker until the time: each finished frame arrives when it is done.
    auto workUntil = [&](std::int64_t until) {
        for (;;) {
            while (taken < t.workers->videoRequests.size()) {
                queue.push_back(t.workers->videoRequests[taken++]);
            }
            if (!running) {
                // The check is made when a request is about to start, not when it is queued. One
                // already running is finished even if the playback frame has passed it.
                while (!queue.empty() && queue.front() < t.workers->playbackFrame) {
                    queue.pop_front();
                    ++play.passedOver;
                }
                if (queue.empty()) {
                    break;
                }
                running = queue.front();
                queue.pop_front();
                // The worker starts at the later of its last finish and the present time, so
                // renders follow one another without gaps but idle time is not used up in advance.
                doneAt = std::max(doneAt, t.now) + costTicks;
            }
            if (doneAt > until) {
                break;
            }
            // The clock is set to the finish time before the frame is handed over, so the player
            // sees the arrival at that moment and not at the next tick.
            t.now = doneAt;
            t.player->onFrameArrived(*running, nullptr);
            ++play.rendered;
            running.reset();
        }
        // Tells the player how much work waits, which its next requests depend on. The running
        // render is not counted.
        t.workers->videoQueued = queue.size();
    };
    doneAt = t.now;
    // The limit is 120 seconds of clock time, far more than the range needs, and ends the loop if
    // playback fails to stop.
    while (t.player->isPlaying() && play.ticks < 10000) {
        const std::int64_t tickAt = t.now + tickLength;
        workUntil(tickAt);
        t.now = tickAt;
        t.deliverAudio();
        const std::size_t before = t.presented.size();
        const double clock = t.clockTime();
        t.player->onTimer();
        for (std::size_t i = before; i < t.presented.size(); ++i) {
            // The tick may wait for a frame's time and so move the clock. The later of the two
            // readings is taken, or a frame shown after such a wait would look early.
            play.shown.push_back({t.presented[i], std::max(clock, t.clockTime())});
        }
        play.endedAt = t.clockTime();
        ++play.ticks;
    }
    return play;
}

// A range the worker renders faster than it plays shows every frame on time; one it renders
// three frame times a frame keeps the same clock: it ends after as many ticks, shows what it
// could close behind the clock, and passes over the rest.
TEST_F(MoviePlayerTest, PlaybackKeepsTheClockWhetherTheFramesRenderInTimeOrNot)
{
    // The two costs are 20 ms and 100 ms against a frame time of 33.3 ms. In both runs the end
    // must come between 50 ms and 63 ms after frame 89 is due: the delay before stopping, one 12
    // ms tick and 1 ms of slack.
    const double frameTime = 1.0 / 30.0;
    const double end = 89 * frameTime;
    const TimedPlay inTime = playWithRenderCost(*this, 0.02);
    ASSERT_EQ(inTime.shown.size(), 90u);
    for (std::size_t i = 0; i < inTime.shown.size(); ++i) {
        EXPECT_EQ(inTime.shown[i].frame, static_cast<int>(i));
        // The slack of one microsecond is needed because the clock counts whole microseconds and a
        // frame lasts 33333.3 of them.
        EXPECT_GE(inTime.shown[i].clock, i * frameTime - 1e-6) << "frame " << i << " shown early";
        EXPECT_LT(inTime.shown[i].clock, (i + 1) * frameTime) << "frame " << i << " shown late";
    }
    EXPECT_EQ(inTime.passedOver, 0);
    EXPECT_GT(inTime.endedAt, end + 0.05);
    EXPECT_LT(inTime.endedAt, end + 0.05 + 0.013);

    presented.clear();
    const double cost = 3 * frameTime;
    const TimedPlay late = playWithRenderCost(*this, cost);
    EXPECT_GT(late.endedAt, end + 0.05);
    EXPECT_LT(late.endedAt, end + 0.05 + 0.013);
    // At 100 ms a render, the range of about three seconds and its pre-roll leave room for some 33
    // frames, so the bounds of 20 and 45 are wide.
    ASSERT_GE(late.shown.size(), 20u);
    EXPECT_LT(late.shown.size(), 45u);
    EXPECT_GT(late.passedOver, 0);
    for (std::size_t i = 0; i < late.shown.size(); ++i) {
        const TimedPlay::Shown& shown = late.shown[i];
        if (i > 0) {
            EXPECT_GT(shown.frame, late.shown[i - 1].frame);
        }
        // Shown no later than its render and a frame behind the clock: no slow motion.
        EXPECT_LE(shown.clock - shown.frame * frameTime, cost + 2 * frameTime) << "frame " << shown.frame;
    }
}

// A failure while clearing the timer must not cut the stop short: the work is cancelled, the
// queues are emptied, the state event is sent and the cursor is released before the exception
// reaches the caller.
TEST_F(MoviePlayerTest, ATimerThatCannotBeClearedStillStopsEverythingThenRaises)
{
    player->play(kEdit, false);
    deliverAudio();
    arrive({0, 1});
    // The timer's descriptor becomes an event: clearing it as a timer fails.
    const int fd = player->getTimerHandle().fd;
    const int event = eventfd(0, 0);
    // dup2 closes the timer behind the number and puts the event in its place, so the player goes
    // on using the same descriptor. Closing the first event descriptor leaves this copy open.
    ASSERT_GE(dup2(event, fd), 0);
    close(event);
    try {
        player->stop(true);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("CancelWaitableTimer"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(workers->journal, (std::vector<std::string>{"cancel video 3", "cancel audio 3"}));
    EXPECT_TRUE(player->getQueuedFrames().empty());
    EXPECT_TRUE(player->getQueuedAudio().empty());
    EXPECT_EQ(states.back(), (std::pair<int, bool>{kEdit, false}));
    EXPECT_EQ(cursors.back(), false);
}

// The rate and scale are checked before anything is started. A refused play therefore leaves no
// timer handle, no state event, no playing flag and no voice to undo.
TEST_F(MoviePlayerTest, PlayRefusesASceneRateOrScaleBelowOne)
{
    for (const auto& [rate, scale] : std::vector<std::pair<int, int>>{{0, 1}, {30, 0}, {-1, 1}}) {
        scene().videoRate = rate;
        scene().videoScale = scale;
        try {
            player->play(kEdit, false);
            ADD_FAILURE() << "no exception for " << rate << "/" << scale;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("invalid scene settings."), std::string::npos) << e.what();
        }
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(scene().view.playing);
        EXPECT_TRUE(waits.empty());
        EXPECT_TRUE(states.empty());
        EXPECT_FALSE(audio.getInstance()->hasSourceVoice());
    }
}

// ---------------------------------------------------------------- level meter

TEST_F(MoviePlayerTest, LevelMeterFollowsTheFrameRate)
{
    // The decay is 60 dB spread over the whole frames of a second: 60 / 30 is 2. For 30000/1001
    // the whole part is 29, so it is 60 / 29. The hold fits three seconds of the unrounded rate,
    // 89.9 cut to 89. At 0.5 fps the whole part would be 0, and counting it as 1 keeps the decay
    // finite.
    struct Case {
        const char* name;
        std::int32_t rate;
        std::int32_t scale;
        float decay;
        std::int32_t hold;
        std::int32_t window;
    };
    const std::vector<Case> cases = {
        {"30 fps", 30, 1, 2.0f, 90, 12},
        {"29.97 fps", 30000, 1001, 60.0f / 29.0f, 89, 11},
        {"0.5 fps: whole frames count as one", 1, 2, 60.0f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().videoRate = c.rate;
        scene().videoScale = c.scale;
        player->play(kEdit, false);
        for (int channel = 0; channel < 2; ++channel) {
            const auto peak = player->getPeakMeter(channel);
            EXPECT_FLOAT_EQ(peak.decay, c.decay);
            EXPECT_TRUE(std::isfinite(peak.decay));
            EXPECT_EQ(peak.holdLength, c.hold);
            EXPECT_EQ(player->getRmsMeter(channel).window, c.window);
            EXPECT_EQ(player->getRmsMeter(channel).ring.size(), static_cast<std::size_t>(c.window));
        }
        player->stop(false);
    }
}

// Levels are in decibels, held between -60 and 60: a sample of 2000 would be 66 dB and reads 60.
// The peak is the greatest signed sample, so a block of -0.5 has none and stays at -60, while its
// RMS is about -6 dB.
TEST_F(MoviePlayerTest, LevelsOfBlocks)
{
    struct Case {
        const char* name;
        float left;
        float right;
        float peak;
        float rms;
        float rightPeak;
    };
    const std::vector<Case> cases = {
        {"silence", 0.0f, 0.0f, -60.0f, -60.0f, -60.0f},
        {"full scale", 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        {"above full scale", 2.0f, 2000.0f, 20.0f * std::log10(2.0f), 20.0f * std::log10(2.0f), 60.0f},
        {"all negative: no peak, an RMS", -0.5f, 0.0f, -60.0f, 20.0f * std::log10(0.5f), -60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh meter each time: the RMS window of one block.
        scene().videoRate = 1;
        scene().videoScale = 1;
        player->play(kEdit, false);
        player->measureLevels(1, constantBlock(c.left, c.right, 100));
        // getPlayingFrame picks the record by the play frame, so this must match the number given
        // to measureLevels.
        scene().view.playFrame = 1;
        const MoviePlayer::LevelRecord& record = player->getPlayingFrame();
        EXPECT_EQ(record.frame, 1);
        // Each channel has four values, the left at 0 to 3 and the right at 4 to 7. Within a
        // channel the first is the peak, the second the RMS and the third the held peak.
        EXPECT_NEAR(record.levels[0], c.peak, 1e-4);
        EXPECT_NEAR(record.levels[1], c.rms, 1e-4);
        EXPECT_NEAR(record.levels[2], c.peak, 1e-4) << "the hold starts at the peak";
        EXPECT_EQ(record.levels[3], -60.0f);
        EXPECT_NEAR(record.levels[4], c.rightPeak, 1e-4);
        EXPECT_EQ(record.levels[7], -60.0f);
        player->stop(false);
        // The RMS ring keeps its content over a stop; clear it for the next case.
        player->play(kEdit, false);
        player->measureLevels(2, constantBlock(0.0f, 0.0f, 100));
        player->stop(false);
    }
}

// One loud block is followed by 91 silent ones. The peak falls 2 dB a block and reaches the floor
// after 30, while the held value stays at 0 dB through block 90 and then drops to the current
// peak, by then -60.
TEST_F(MoviePlayerTest, PeaksDecayAndHold)
{
    player->play(kEdit, false);
    player->measureLevels(0, constantBlock(1.0f, 1.0f));
    for (int frame = 1; frame <= 91; ++frame) {
        player->measureLevels(frame, constantBlock(0.0f, 0.0f));
    }
    // The frames are read in rising order, because asking for one drops the older records. Asking
    // again for the same frame gives the same record.
    scene().view.playFrame = 1;
    EXPECT_FLOAT_EQ(player->getPlayingFrame().levels[0], -2.0f) << "2 dB a block at 30 fps";
    EXPECT_FLOAT_EQ(player->getPlayingFrame().levels[2], 0.0f) << "held";
    scene().view.playFrame = 90;
    EXPECT_FLOAT_EQ(player->getPlayingFrame().levels[2], 0.0f) << "still held at frame 90";
    scene().view.playFrame = 91;
    EXPECT_FLOAT_EQ(player->getPlayingFrame().levels[2], -60.0f) << "the hold of 90 frames is over";
}

// The mean is taken over all twelve slots from the first block on, with empty ones counting as
// silence. One full-scale block gives 1/12, about -10.8 dB, both at frame 0 and at frame 11. The
// thirteenth block overwrites its slot.
TEST_F(MoviePlayerTest, RmsAveragesTwelveBlocks)
{
    player->play(kEdit, false);
    for (int frame = 0; frame < 12; ++frame) {
        player->measureLevels(frame, constantBlock(frame == 0 ? 1.0f : 0.0f, 0.0f));
    }
    scene().view.playFrame = 0;
    EXPECT_NEAR(player->getPlayingFrame().levels[1], 10.0f * std::log10(1.0f / 12.0f), 1e-4);
    scene().view.playFrame = 11;
    EXPECT_NEAR(player->getPlayingFrame().levels[1], 10.0f * std::log10(1.0f / 12.0f), 1e-4);
    player->measureLevels(12, constantBlock(0.0f, 0.0f));
    scene().view.playFrame = 12;
    EXPECT_FLOAT_EQ(player->getPlayingFrame().levels[1], -60.0f) << "the block left the window";
}

// Sound is measured ahead of the picture, so records wait until their frame is shown. Asking for
// frame 10 discards the older ones, takes its own out and leaves the later ones in the queue.
TEST_F(MoviePlayerTest, PresentingAFrameHandsOutItsOwnLevels)
{
    player->play(kEdit, false);
    for (int frame = 8; frame <= 12; ++frame) {
        player->measureLevels(frame, constantBlock(0.5f, 0.5f));
    }
    scene().view.playFrame = 10;
    EXPECT_EQ(player->getPlayingFrame().frame, 10);
    EXPECT_EQ(player->getLevelQueueSize(), 2u) << "8 and 9 dropped, 11 and 12 wait";
}

// With the meter off, measuring adds no record, and a play frame without one gets the last record
// handed out.
TEST_F(MoviePlayerTest, ASwitchedOffMeterQueuesNothing)
{
    player->play(kEdit, false);
    player->measureLevels(0, constantBlock(1.0f, 1.0f));
    scene().view.playFrame = 0;
    // Copied by value, so the later calls of getPlayingFrame cannot change what they are compared
    // with.
    const MoviePlayer::LevelRecord before = player->getPlayingFrame();
    player->visibleLevelMeter = 0;
    player->measureLevels(1, constantBlock(0.5f, 0.5f));
    EXPECT_EQ(player->getLevelQueueSize(), 0u);
    scene().view.playFrame = 1;
    EXPECT_EQ(player->getPlayingFrame().frame, before.frame);
    EXPECT_EQ(player->getPlayingFrame().levels, before.levels);
}

}  // namespace
