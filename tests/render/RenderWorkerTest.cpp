/*
 * Drives a real video worker and a real audio worker through their request queues and checks what
 * reaches the callbacks, the log and the edit lock. Requests run asynchronously, so tests hold a
 * worker with gates where the queue's content matters and call settle before reading results.
 * Callbacks report into a mutex-guarded journal or into locals that must live until the worker is
 * idle. The cases cover replaced, skipped, failing and dropped requests, sample counts, and edits
 * competing with renders.
 */
#include "render/RenderVideoWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "RenderWorkerFixture.h"
#include "core/LogCapture.h"
#include "core/WorkerThread.h"
#include "media/AudioBuffer.h"
#include "project/EditLock.h"
#include "render/RenderAudioWorker.h"

namespace {

using Render::RenderTaskType;
using RenderTest::Gate;
using RenderTest::Journal;

// Both workers share the edit service and its scene 0. The workers are declared after the journal
// and so are destroyed before it, which keeps the journal valid for callbacks that arrive late.
class RenderWorkerTest : public RenderTest::ServicesTest {
public:
    RenderWorkerTest()
    {
        scene().width = 32;
        scene().height = 24;
    }

    // Holds the video worker's main thread inside a frame until `release` opens.
    void blockVideo(Gate& blocking, Gate& release)
    {
        // Single requests neither replace others nor get replaced, so the blocker cannot disturb
        // the queue under test. Both gates are captured by reference and must outlive the frame.
        video.requestRenderingFrame(RenderTaskType::Single, 0, 0,
                                    [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                        blocking.open();
                                        release.wait();
                                    });
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(blocking.wait());
    }
    void blockAudio(Gate& blocking, Gate& release)
    {
        audio.requestRenderingAudio(RenderTaskType::Single, 0, 0, [&](std::int32_t, Media::AudioBuffer&) {
            blocking.open();
            release.wait();
        });
        ASSERT_TRUE(blocking.wait());
    }
    void requestVideo(RenderTaskType type, std::int32_t frame, const std::string& label, std::int32_t scene = 0)
    {
        video.requestRenderingFrame(type, scene, frame,
                                    [this, label](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                        // The label is captured by value because the callback runs
                                        // after this function has returned.
                                        journal.add(label);
                                    });
    }
    void requestAudio(RenderTaskType type, std::int32_t frame, const std::string& label, std::int32_t scene = 0)
    {
        audio.requestRenderingAudio(type, scene, frame,
                                    [this, label](std::int32_t, Media::AudioBuffer&) { journal.add(label); });
    }
    // Every request made so far has run or was dropped.
    void settle()
    {
        video.getThread().waitIdle();
        audio.getThread().waitIdle();
    }

    Journal journal;
    Render::RenderVideoWorker video{Media::Direct3DService::Get(), edit(), 2 * 1920 * 1080, {1.0f, 0.5f, 0.0f, 0.5f}};
    Render::RenderAudioWorker audio{edit()};
};

TEST_F(RenderWorkerTest, StillFrameReachesTheCallbackOnTheObjectThreadClearedToThePremultipliedBackground)
{
    LogCapture log;
    scene().background = {0.2f, 0.4f, 0.8f, 0.5f};
    std::promise<std::thread::id> objectThread;
    // A task posted to the object thread reports its id, which the callback compares with its own
    // below.
    video.getObjectThread().postTask([&] { objectThread.set_value(std::this_thread::get_id()); });
    const auto objectThreadId = objectThread.get_future().get();

    struct Seen {
        std::int32_t frame = -1;
        bool onObjectThread = false;
        std::int32_t sectionCount = -1;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        ShaderTest::Pixel corner{};
        ShaderTest::Pixel middle{};
        bool anchorsEmpty = false;
    } seen;
    Gate called;
    video.requestRenderingFrame(RenderTaskType::EditPreview, 0, 12,
                                [&](std::int32_t frame, Media::RenderBuffer& image, Anchor::AnchorList& anchors) {
                                    seen.frame = frame;
                                    seen.onObjectThread = std::this_thread::get_id() == objectThreadId;
                                    // Taken inside the callback because the count belongs to the
                                    // calling thread; the test's own thread reads 0 at the end.
                                    seen.sectionCount = Edit::EditLock::threadSectionCount();
                                    seen.width = image.width;
                                    seen.height = image.height;
                                    seen.corner = RenderTest::texelOf(image, 0, 0);
                                    seen.middle = RenderTest::texelOf(image, 17, 11);
                                    seen.anchorsEmpty = anchors.getItems().empty();
                                    called.open();
                                });
    ASSERT_TRUE(called.wait());
    settle();

    EXPECT_EQ(seen.frame, 12);
    EXPECT_TRUE(seen.onObjectThread);
    EXPECT_EQ(seen.sectionCount, 1) << "the frame's section counts as the object thread's own";
    EXPECT_EQ(seen.width, 32u);
    EXPECT_EQ(seen.height, 24u);
    // The colour channels are multiplied by alpha: 0.2, 0.4 and 0.8 times 0.5 give 0.1, 0.2 and
    // 0.4. The tolerance leaves room for half-float rounding.
    const ShaderTest::Pixel expected = {0.1f, 0.2f, 0.4f, 0.5f};
    for (const auto& texel : {seen.corner, seen.middle}) {
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_NEAR(texel[c], expected[c], 1e-3) << "channel " << c;
        }
    }
    EXPECT_TRUE(seen.anchorsEmpty);
    std::vector<std::string> rendered;
    for (const auto& line : log.snapshot()) {
        // Other log lines may be present, so only those starting with this text are counted, and
        // there must be exactly one.
        if (line.message.rfind("rendered video frame", 0) == 0) {
            rendered.push_back(std::string(line.type->name) + "|" + line.source + "|" + line.message);
        }
    }
    ASSERT_EQ(rendered.size(), 1u);
    // The line names the frame in square brackets and the scene index in parentheses, followed by
    // a duration with three decimals.
    EXPECT_TRUE(std::regex_match(
        rendered[0],
        std::regex(R"(VERBOSE\|Render::RenderVideoWorker::requestRenderingFrame\|rendered video frame \[12\]\(0\) \d+\.\d{3} ms)")))
        << rendered[0];
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
}

// Requests queued behind a running one, in order; what reaches a callback.
TEST_F(RenderWorkerTest, QueuedRequestsFollowTheKeyTable)
{
    // Requests are listed in the order they are made, and called holds the labels that must
    // arrive, in order.
    struct Case {
        const char* name;
        bool audio;
        std::vector<std::pair<RenderTaskType, std::string>> requests;
        std::vector<std::string> called;
    };
    const auto k1 = RenderTaskType::EditPreview, k2 = RenderTaskType::ScenePreview;
    const auto k3 = RenderTaskType::EditPlayback, k4 = RenderTaskType::ScenePlayback, k5 = RenderTaskType::Single;
    // In the first case a is waiting when c arrives with the same key. It is dropped and c joins
    // the end of the queue, which leaves b, c and not c, b.
    const Case cases[] = {
        {"video key 1 replaces a queued key 1, key 2 stays", false, {{k1, "a"}, {k2, "b"}, {k1, "c"}}, {"b", "c"}},
        {"video key 2 replaces a queued key 2", false, {{k2, "a"}, {k1, "b"}, {k2, "c"}}, {"b", "c"}},
        {"video playback and single keys cancel nothing", false,
         {{k3, "a"}, {k3, "b"}, {k4, "c"}, {k4, "d"}, {k5, "e"}, {k5, "f"}},
         {"a", "b", "c", "d", "e", "f"}},
        {"audio key 1 replaces a queued key 1", true, {{k1, "a"}, {k2, "b"}, {k1, "c"}}, {"b", "c"}},
        {"audio key 2 cancels nothing", true, {{k2, "a"}, {k2, "b"}}, {"a", "b"}},
        {"audio playback and single keys cancel nothing", true, {{k3, "a"}, {k3, "b"}, {k5, "c"}, {k5, "d"}},
         {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Journal local;
        // New gates for each case, since an opened gate cannot be closed again.
        Gate blocking, release;
        if (c.audio) {
            blockAudio(blocking, release);
        } else {
            blockVideo(blocking, release);
        }
        // The worker is still held inside the blocking frame, so all of these are queued together
        // and replacement does not depend on timing.
        for (const auto& [type, label] : c.requests) {
            if (c.audio) {
                audio.requestRenderingAudio(type, 0, 0, [&local, label](std::int32_t, Media::AudioBuffer&) {
                    local.add(label);
                });
            } else {
                video.requestRenderingFrame(type, 0, 0,
                                            [&local, label](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                                local.add(label);
                                            });
            }
        }
        release.open();
        // Must come before the end of the loop body, because the queued callbacks refer to this
        // case's journal and gates.
        settle();
        EXPECT_EQ(local.entries(), c.called);
    }
}

TEST_F(RenderWorkerTest, PlaybackFramesBehindThePlaybackFrameAreSkippedWithoutCallOrLog)
{
    LogCapture log;
    // Set before the requests, so it already applies when the first of them runs. Frames 10 and 11
    // lie behind it and are skipped, while 12 is equal to it and still renders.
    video.playbackFrame.store(12, std::memory_order_relaxed);
    requestVideo(RenderTaskType::EditPlayback, 10, "video 10");
    requestVideo(RenderTaskType::ScenePlayback, 11, "video 11");
    requestVideo(RenderTaskType::EditPlayback, 12, "video 12");
    // Frame 5 is further behind than the skipped ones but is rendered, because the rule covers the
    // playback types only.
    requestVideo(RenderTaskType::EditPreview, 5, "preview 5");
    requestAudio(RenderTaskType::EditPlayback, 10, "audio 10");
    settle();

    const std::vector<std::string> expectedVideo = {"video 12", "preview 5"};
    auto entries = journal.entries();
    std::vector<std::string> videoEntries, audioEntries;
    // The two workers write to the journal from different threads, so only the order within each
    // one can be relied on.
    for (const auto& e : entries) {
        (e.rfind("audio", 0) == 0 ? audioEntries : videoEntries).push_back(e);
    }
    EXPECT_EQ(videoEntries, expectedVideo);
    EXPECT_EQ(audioEntries, std::vector<std::string>{"audio 10"}) << "audio playback tasks are never skipped";
    EXPECT_FALSE(log.contains("rendered video frame [10]"));
    EXPECT_FALSE(log.contains("rendered video frame [11]"));
    EXPECT_TRUE(log.contains("rendered video frame [12](0)"));
}

TEST_F(RenderWorkerTest, AnInvalidSceneIndexIsLoggedByTheWorkerAndTheNextRequestRenders)
{
    LogCapture log;
    requestVideo(RenderTaskType::EditPreview, 0, "video 99", 99);
    requestAudio(RenderTaskType::EditPreview, 0, "audio 99", 99);
    // Without this wait the preview requests below could replace the failing ones while they were
    // still queued, and no error would be logged.
    settle();
    requestVideo(RenderTaskType::EditPreview, 1, "video 0");
    requestAudio(RenderTaskType::EditPreview, 1, "audio 0");
    settle();

    auto entries = journal.entries();
    // The video and audio entries may arrive in either order.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"audio 0", "video 0"}));
    for (const char* thread : {"RenderVideoWorker", "RenderAudioWorker"}) {
        long errors = 0;
        for (const auto& line : log.snapshot()) {
            // The message has to carry the thread's name, the reason and the function that raised
            // it, once for each worker.
            if (std::string(line.type->name) == "ERROR" && line.message.rfind(std::string("[") + thread + "] exception.\n", 0) == 0
                && line.message.find("invalid scene index") != std::string::npos
                && line.message.find("Edit::EditService::findSceneOrThrow") != std::string::npos) {
                ++errors;
            }
        }
        EXPECT_EQ(errors, 1) << thread;
    }
    EXPECT_FALSE(log.contains("rendered video frame [0](99)"));
    EXPECT_TRUE(log.contains("rendered video frame [1](0)"));
}

TEST_F(RenderWorkerTest, SceneSettingsBelowOneGiveTheErrorLineAndNoCallback)
{
    struct Case {
        const char* name;
        // A pointer to member lets one loop body break a different setting each time.
        std::int32_t Edit::Scene::*field;
    };
    const Case cases[] = {
        {"width", &Edit::Scene::width},         {"height", &Edit::Scene::height},
        {"rate", &Edit::Scene::videoRate},      {"scale", &Edit::Scene::videoScale},
        {"audio rate", &Edit::Scene::audioRate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Journal local;
        const std::int32_t kept = scene().*c.field;
        // Zero is the largest value below the allowed minimum of one. The workers are idle at this
        // point, so nothing is reading the scene.
        scene().*c.field = 0;
        video.requestRenderingFrame(RenderTaskType::EditPreview, 0, 3,
                                    [&local](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                        local.add("video");
                                    });
        audio.requestRenderingAudio(RenderTaskType::EditPreview, 0, 3,
                                    [&local](std::int32_t, Media::AudioBuffer&) { local.add("audio"); });
        settle();
        // Restored only after both requests have run, so they see the broken value and the next
        // case fails through its own field alone.
        scene().*c.field = kept;
        EXPECT_TRUE(local.entries().empty());
        std::vector<std::string> threads;
        for (const auto& line : log.snapshot()) {
            const auto end = line.message.find("] exception.\ninvalid scene settings.");
            if (std::string(line.type->name) == "ERROR" && line.message[0] == '[' && end != std::string::npos) {
                // Keeps the name between the brackets: in "[RenderAudioWorker] exception." the
                // closing bracket is at index 18, so 17 characters are taken from index 1.
                threads.push_back(line.message.substr(1, end - 1));
            }
        }
        std::sort(threads.begin(), threads.end());
        // Both workers reject each of the five settings, so a bad width also stops audio and a bad
        // audio rate also stops video.
        EXPECT_EQ(threads, (std::vector<std::string>{"RenderAudioWorker", "RenderVideoWorker"}));
    }
}

TEST_F(RenderWorkerTest, AudioBlockHoldsTheFrameSampleCountSilent)
{
    // One frame lasts 1001 / 30000 s, which is 1601.6 samples at 48000 Hz, so the block length has
    // to vary.
    scene().videoRate = 30000;
    scene().videoScale = 1001;
    scene().audioRate = 48000;
    std::vector<std::pair<std::int32_t, std::int32_t>> blocks;
    std::mutex mutex;
    bool silent = true;
    for (std::int32_t frame = 0; frame < 5; ++frame) {
        // Single requests do not cancel each other, so all five blocks arrive.
        audio.requestRenderingAudio(RenderTaskType::Single, 0, frame, [&](std::int32_t f, Media::AudioBuffer& block) {
            std::lock_guard lock(mutex);
            blocks.emplace_back(f, block.sampleCount);
            for (std::int32_t c = 0; c < block.channels; ++c) {
                for (std::int32_t i = 0; i < block.sampleCount; ++i) {
                    silent = silent && block.getChannelData(c)[i] == 0.0f;
                }
            }
        });
    }
    settle();
    // Frame ends round to whole samples: 1601.6, 3203.2, 4804.8, 6406.4 and 8008 become 1602,
    // 3203, 4805, 6406 and 8008. The blocks are the differences, so no drift builds up over the
    // five frames.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
        {0, 1602}, {1, 1601}, {2, 1602}, {3, 1601}, {4, 1602}};
    EXPECT_EQ(blocks, expected);
    EXPECT_TRUE(silent);
}

TEST_F(RenderWorkerTest, AnEditStartedDuringARenderWaitsThenApplies)
{
    // The gates bring the edit up while a frame is inside its callback. The callback goes on once
    // the editor thread is about to ask for its section.
    Gate rendering, editAsked, editApplied;
    video.requestRenderingFrame(RenderTaskType::EditPreview, 0, 0,
                                [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                    rendering.open();
                                    editAsked.wait();
                                    // The label records whether the edit got in during the render,
                                    // so a broken lock shows up in the journal text as well as in
                                    // its order.
                                    journal.add(editApplied.isOpen() ? "render ends after the edit"
                                                                     : "render ends");
                                });
    ASSERT_TRUE(rendering.wait());
    std::thread editor([&] {
        editAsked.open();
        // Blocks until the frame has given up its section. The order holds even if the frame
        // finishes before this call is reached.
        auto section = edit().beginUpdateSection();
        journal.add("edit applied");
        scene().width = 16;
        editApplied.open();
    });
    ASSERT_TRUE(editApplied.wait());
    editor.join();
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"render ends", "edit applied"}));

    std::uint32_t width = 0;
    video.requestRenderingFrame(RenderTaskType::EditPreview, 0, 0,
                                [&](std::int32_t, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                    width = image.width;
                                });
    settle();
    EXPECT_EQ(width, 16u) << "the next frame sees the edit";
}

TEST_F(RenderWorkerTest, AWaitingEditCompletesUnderAStreamOfRequests)
{
    std::mutex mutex;
    std::condition_variable changed;
    // The two counters are guarded by the mutex, as the feeder, the callbacks and the test thread
    // all use them.
    int outstanding = 0;
    int rendered = 0;
    std::atomic<bool> done{false};
    // Keeps a few requests queued at every moment until the edit is through.
    std::thread feeder([&] {
        while (!done) {
            {
                std::unique_lock lock(mutex);
                // Caps the stream at three unfinished requests, and wakes for done too so that the
                // feeder can leave.
                changed.wait(lock, [&] { return outstanding < 3 || done; });
                if (done) {
                    break;
                }
                ++outstanding;
            }
            // The type matters: a preview request could be dropped by the next one, its callback
            // would not run, and outstanding would never come down again.
            video.requestRenderingFrame(RenderTaskType::Single, 0, 0,
                                        [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                            std::lock_guard lock(mutex);
                                            --outstanding;
                                            ++rendered;
                                            changed.notify_all();
                                        });
        }
    });
    {
        std::unique_lock lock(mutex);
        // Two finished frames show that the stream is flowing before the edit joins in.
        ASSERT_TRUE(changed.wait_for(lock, RenderTest::kWatchdog, [&] { return rendered >= 2; }));
    }
    auto editDone = std::async(std::launch::async, [&] {
        auto section = edit().beginUpdateSection();
        scene().height = 20;
    });
    // Measured while the feeder is still running. Setting done first would drain the queue and let
    // even a starved edit through.
    const bool completed = editDone.wait_for(RenderTest::kWatchdog) == std::future_status::ready;
    done = true;
    changed.notify_all();
    feeder.join();
    // Requests still queued refer to the mutex and the counters on this stack, so they must finish
    // before the test returns.
    settle();
    ASSERT_TRUE(completed) << "the edit starved behind the render stream";
    EXPECT_EQ(scene().height, 20);
}

TEST_F(RenderWorkerTest, ObjectTasksRunInPostingOrderAndAFailingOneLosesOnlyItself)
{
    LogCapture log;
    Gate done;
    // Needs no lock: both writes happen on the object thread, and the test reads it after the gate
    // and the idle wait.
    std::vector<std::int32_t> counts;
    video.postObjectTask([&] { counts.push_back(Edit::EditLock::threadSectionCount()); });
    video.postObjectTask([] { throw std::runtime_error("object failed"); });
    video.postObjectTask([&] {
        counts.push_back(Edit::EditLock::threadSectionCount());
        done.open();
    });
    ASSERT_TRUE(done.wait());
    video.waitObjectIdle();
    // If the failing task left its section counted, the last task would see 2 instead of 1.
    EXPECT_EQ(counts, (std::vector<std::int32_t>{1, 1})) << "the count falls back after the failing task";
    EXPECT_TRUE(log.contains("[RenderObjectWorkerVideo] exception.\nobject failed"));
}

TEST_F(RenderWorkerTest, StoppedWorkersDropRequestsAndNeverCallBack)
{
    // Both are stopped before the requests, so nothing may run, and settle must still return
    // rather than wait for the dropped work.
    video.stop();
    audio.stop();
    requestVideo(RenderTaskType::EditPreview, 0, "video");
    requestAudio(RenderTaskType::EditPreview, 0, "audio");
    settle();
    EXPECT_TRUE(journal.entries().empty());
}

}  // namespace
