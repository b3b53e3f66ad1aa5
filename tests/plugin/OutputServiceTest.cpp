/*
 * Runs the output service against a harness that replaces the dialogs, footer, timer, sounds and
 * messages and records what reaches them. An output has two halves: outputFile checks the request,
 * asks for a path and starts the writer on the worker, and outputFileEnd later reports the outcome
 * and resets the state. The tests call the second half themselves after waiting for the worker, so
 * they can look at the state in between. The writer's body is supplied by each test and runs on
 * the worker, hence the promises and atomics shared with the main thread.
 */
#include "plugin/OutputService.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include "MessageOf.h"
#include "OutputFakes.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/WorkerThread.h"
#include "plugin/PluginHooks.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"

namespace {

using OutputFakes::FakeOutputPlugin;
using TestSupport::messageOf;

using OutputFakes::OutputHarness;

// Picks the lines logged under exactly this source and joins type and message, as in "INFO:export
// file complete". Lines from elsewhere are dropped, so the tests can compare the complete list in
// order.
std::vector<std::string> linesOf(const LogCapture& log, const char* source)
{
    std::vector<std::string> result;
    for (const auto& line : log.snapshot()) {
        if (line.source == source) {
            result.push_back(std::string(line.type->name) + ":" + line.message);
        }
    }
    return result;
}

std::shared_ptr<FakeOutputPlugin> addWriter(Plugin::OutputService& service, std::uint32_t flags = 3)
{
    auto writer = std::make_shared<FakeOutputPlugin>(L"Fake", flags);
    // The lambda refers to the local writer, so registerPlugin has to call it before this function
    // returns. The returned pointer is the same object the service holds, which lets a test set
    // its body afterwards.
    service.registerPlugin("FakeOutputPlugin", [&] { return writer; });
    return writer;
}

TEST(OutputServiceTest, RegistrationOrderAndFailure)
{
    OutputHarness harness;
    LogCapture log;
    Plugin::OutputService service(false);
    auto first = addWriter(service);
    // A factory that throws is reported and skipped without stopping later registrations.
    service.registerPlugin("class Broken", []() -> std::shared_ptr<Plugin::OutputPlugin> {
        throw std::runtime_error("broken writer");
    });
    auto second = std::make_shared<FakeOutputPlugin>(L"Second");
    service.registerPlugin("FakeOutputPlugin", [&] { return second; });
    ASSERT_EQ(service.getPluginCount(), 2u);
    EXPECT_EQ(first->order, 0);
    // The failed writer uses up no number: the second one that succeeds gets order 1, not 2.
    EXPECT_EQ(second->order, 1);
    // The section comes from the writer's own name. Both were registered under the same class
    // name, which would not tell them apart.
    EXPECT_EQ(second->sectionName, "Output.Second");
    ASSERT_EQ(harness.errors.size(), 1u);
    EXPECT_EQ(harness.errors[0], L"failed to register output plugin. [class Broken]\n\nbroken writer");
    EXPECT_EQ(linesOf(log, "Plugin::OutputService::registerPlugin"),
              (std::vector<std::string>{"INFO:register output plugin [Fake]", "INFO:register output plugin [Second]"}));
}

// The render threads name nested scenes by isRunning(): it holds from before the job's first
// frame is asked for until its end has waited for the renders.
TEST(OutputServiceTest, AnOutputRunsForItsRendersFromTheJobsFirstStep)
{
    OutputHarness harness;
    Plugin::OutputService service(false);
    auto writer = addWriter(service);
    // Carries the value seen on the worker back to this thread; get() below also waits until the
    // body has really run.
    std::promise<bool> seen;
    writer->body = [&](OutputFakes::FakeOutputFile&) {
        seen.set_value(service.isRunning());
        return true;
    };
    EXPECT_FALSE(service.isRunning());
    service.outputFile(0);
    EXPECT_TRUE(seen.get_future().get()) << "the job started while no output ran";
    service.getWorker().waitIdle();
    // An idle worker does not finish the output. Only outputFileEnd does, so code that depends on
    // isRunning() must not treat the two as the same.
    EXPECT_TRUE(service.isRunning()) << "until its end";
    service.outputFileEnd();
    EXPECT_FALSE(service.isRunning());
}

TEST(OutputServiceTest, CompleteOutputAnnouncesAndRestores)
{
    OutputHarness harness;
    harness.soundFile = L"/snd/done.wav";
    LogCapture log;
    Plugin::OutputService service(false);
    auto writer = addWriter(service);
    // Holds the writer back until the first footer text has been checked, so that the worker
    // cannot advance the progress in the meantime.
    std::promise<void> release;
    auto released = release.get_future().share();
    writer->body = [released](OutputFakes::FakeOutputFile& job) {
        released.wait();
        for (std::int32_t i = 0; i < job.frameCount; ++i) {
            // The count goes up before the frame is fetched, so the last round stores 30 of 30.
            job.progress.done.store(static_cast<std::uint32_t>(i + 1));
            if (!job.getVideoFrame(job.startFrame + i, 87, false)) {
                return false;
            }
        }
        return true;
    };
    service.outputFile(0);
    ASSERT_FALSE(harness.footer.empty());
    EXPECT_EQ(harness.footer.front(), L"ファイル出力中|0.00% (0/30)|0.000000");
    release.set_value();
    service.getWorker().waitIdle();
    EXPECT_TRUE(service.isRunning());
    // The worker has announced its end once, but the service still counts as running until
    // outputFileEnd is called.
    EXPECT_EQ(harness.ends.load(), 1);
    EXPECT_EQ(harness.dialogs, 1);
    EXPECT_EQ(harness.proposed, L"/p/");
    EXPECT_EQ(harness.dialogTitle, L"Fake");
    EXPECT_EQ(harness.lastOutputPath, L"/out/movie.fak");
    EXPECT_EQ(harness.states, std::vector<bool>{true});
    ASSERT_TRUE(harness.timerCallback);

    // A timer tick shows what the worker has done.
    harness.timerCallback();
    EXPECT_EQ(harness.footer.back(), L"ファイル出力中|100.00% (30/30)|1.000000");

    service.outputFileEnd();
    EXPECT_FALSE(service.isRunning());
    EXPECT_EQ(harness.states, (std::vector<bool>{true, false}));
    // The timer callback is gone after the end, so no late tick can write over the cleared footer.
    EXPECT_FALSE(harness.timerCallback);
    EXPECT_EQ(harness.footer.back(), L"|-|0.000000");
    EXPECT_EQ(harness.balloons, 1);
    EXPECT_EQ(harness.sounds, std::vector<std::wstring>{L"/snd/done.wav"});
    EXPECT_TRUE(harness.errors.empty());
    EXPECT_EQ(linesOf(log, "Plugin::OutputService::outputFile"),
              std::vector<std::string>{"INFO:export file start : /out/movie.fak"});
    EXPECT_EQ(linesOf(log, "Plugin::OutputService::outputFileEnd"),
              std::vector<std::string>{"INFO:export file complete"});
    // A second end does nothing.
    service.outputFileEnd();
    EXPECT_EQ(harness.balloons, 1);
}

TEST(OutputServiceTest, EndingsByOutcome)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        // A false return and an exception are logged alike but shown differently: false gives the
        // service's own error text, while an exception is posted with its original message and no
        // second error.
        int behaviour;  // 0 true, 1 false, 2 raises
        bool soundFails;
        int balloons;
        // Counts the attempts to play, so the unplayable sound still counts as 1 and the output
        // remains a success. Flag 8, in the case with 9, leaves out both balloon and sound.
        std::size_t sounds;
        const char* logLine;
        std::size_t errors;
        std::size_t exceptions;
    };
    const Case cases[] = {
        {"success", 3, 0, false, 1, 1, "INFO:export file complete", 0, 0},
        {"unplayable sound is ignored", 3, 0, true, 1, 1, "INFO:export file complete", 0, 0},
        {"current frame only", 9, 0, false, 0, 0, "INFO:export file complete", 0, 0},
        {"false return", 3, 1, false, 0, 0, "ERROR:export file failed : /out/movie.fak", 1, 0},
        {"raising save", 3, 2, false, 0, 0, "ERROR:export file failed : /out/movie.fak", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputHarness harness;
        harness.soundFile = L"/snd/done.wav";
        harness.soundFails = c.soundFails;
        LogCapture log;
        Plugin::OutputService service(false);
        auto writer = addWriter(service, c.flags);
        writer->body = [&c](OutputFakes::FakeOutputFile&) {
            if (c.behaviour == 2) {
                throw std::runtime_error("failed to render frame.");
            }
            return c.behaviour == 0;
        };
        // Each case has its own harness and service, so counts and log lines cannot carry over
        // from the one before.
        harness.runToEnd(service);
        service.outputFileEnd();
        EXPECT_EQ(harness.balloons, c.balloons);
        EXPECT_EQ(harness.sounds.size(), c.sounds);
        EXPECT_EQ(linesOf(log, "Plugin::OutputService::outputFileEnd"), std::vector<std::string>{c.logLine});
        ASSERT_EQ(harness.errors.size(), c.errors);
        if (c.errors) {
            EXPECT_EQ(harness.errors[0], L"failed to output file. [/out/movie.fak]");
        }
        ASSERT_EQ(harness.exceptions.size(), c.exceptions);
        if (c.exceptions) {
            EXPECT_EQ(harness.exceptions[0], "failed to render frame.");
        }
    }
}

TEST(OutputServiceTest, RefusalsBeforeAnyJob)
{
    OutputHarness harness;
    LogCapture log;
    Plugin::OutputService service(false);
    addWriter(service);
    // One writer is registered, so 0 is the only valid index; 1 is the first one past the end.
    for (const std::int32_t index : {-1, 1, 100}) {
        try {
            service.outputFile(index);
            ADD_FAILURE() << index;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("not found output plugin."), std::string::npos);
        }
    }
    struct Bad {
        const char* name;
        // Each entry damages a single field of an otherwise valid scene, so a refusal can only be
        // due to that field. Negative sizes are refused as well as zero.
        void (*spoil)(Plugin::OutputSceneSettings&);
    };
    const Bad bad[] = {
        {"width", [](Plugin::OutputSceneSettings& s) { s.width = 0; }},
        {"height", [](Plugin::OutputSceneSettings& s) { s.height = -4; }},
        {"rate", [](Plugin::OutputSceneSettings& s) { s.rate = 0; }},
        {"scale", [](Plugin::OutputSceneSettings& s) { s.scale = 0; }},
        {"audio rate", [](Plugin::OutputSceneSettings& s) { s.audioRate = 0; }},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        auto saved = harness.scene;
        b.spoil(harness.scene);
        // A result of 0 means that the message begins with this text, which is stricter than the
        // search in the loop above.
        EXPECT_EQ(messageOf([&] { service.outputFile(0); }).find("invalid scene settings."), 0u);
        harness.scene = saved;
    }
    // All the refusals come before the dialog, so the user is never asked for a path that could
    // not be used.
    EXPECT_EQ(harness.dialogs, 0);

    // Cancel in the dialog: no job, nothing logged.
    harness.chosenPath.clear();
    service.outputFile(0);
    EXPECT_EQ(harness.dialogs, 1);
    EXPECT_FALSE(service.isRunning());
    EXPECT_TRUE(harness.states.empty());
    EXPECT_TRUE(linesOf(log, "Plugin::OutputService::outputFile").empty());
}

TEST(OutputServiceTest, AbortAsksOnceAndSecondStartIsIgnored)
{
    OutputHarness harness;
    harness.soundFile = L"/snd/done.wav";
    LogCapture log;
    Plugin::OutputService service(false);
    auto writer = addWriter(service);
    // Keeps the writer at its first step while this thread starts a second output and aborts. That
    // makes the 0 frames checked at the end certain instead of a matter of timing.
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<int> framesWritten{0};
    writer->body = [&](OutputFakes::FakeOutputFile& job) {
        released.wait();
        for (std::int32_t i = 0; i < job.frameCount && !job.isAborted(); ++i) {
            ++framesWritten;
        }
        return true;
    };
    service.outputFile(0);
    ASSERT_TRUE(service.isRunning());
    // A start during a running output returns quietly; the creation count shows that no second job
    // was made.
    service.outputFile(0);
    EXPECT_EQ(writer->creations, 1);

    ASSERT_TRUE(harness.abortHook);
    harness.abortHook(0);  // Cancel
    EXPECT_FALSE(service.getCurrentJob()->isAborted());
    harness.answer = true;
    harness.abortHook(0);  // OK
    EXPECT_TRUE(service.getCurrentJob()->isAborted());
    harness.abortHook(0);  // already aborting: not asked again
    // Three calls of the hook gave two questions: one refused, one accepted, and none once the
    // abort was set.
    ASSERT_EQ(harness.questions.size(), 2u);
    EXPECT_EQ(harness.questions[0], L"ファイル出力を中断しますか？|Quelmo Vantor2");

    release.set_value();
    service.getWorker().waitIdle();
    service.outputFileEnd();
    // The body returns true even though it was aborted. The end must look at the abort flag before
    // the result, or this would be logged as complete and announced with a balloon.
    EXPECT_EQ(framesWritten.load(), 0);
    EXPECT_EQ(harness.balloons, 0);
    EXPECT_TRUE(harness.sounds.empty());
    EXPECT_EQ(linesOf(log, "Plugin::OutputService::outputFileEnd"),
              std::vector<std::string>{"INFO:export file cancel"});
    harness.abortHook = nullptr;
}

TEST(OutputServiceTest, FailedTimerClearStillEndsTheOutput)
{
    OutputHarness harness;
    LogCapture log;
    Plugin::OutputService service(false);
    addWriter(service);
    service.setTimerClearForTesting([] { throw std::runtime_error("CancelWaitableTimer"); });
    harness.runToEnd(service);
    // The exception still reaches the caller, but only after the state, the footer and the
    // announcement have been dealt with. If it escaped earlier, isRunning() would stay true and
    // block the next output.
    EXPECT_THROW(service.outputFileEnd(), std::runtime_error);
    EXPECT_FALSE(service.isRunning());
    EXPECT_EQ(harness.states, (std::vector<bool>{true, false}));
    EXPECT_EQ(harness.balloons, 1);
    EXPECT_EQ(harness.footer.back(), L"|-|0.000000");

    // The next output can start.
    service.setTimerClearForTesting(nullptr);
    harness.runToEnd(service);
    // The second output has run on the worker but has not been ended, so a true value here proves
    // that it was accepted.
    EXPECT_TRUE(service.isRunning());
}

// An output's renders read a clip front to back (the pre-input pass loads the frame ahead, the
// input pass reads it), two frames in flight as the AVI writer asks: the clip's frames leave the
// image cache once the output is past them, each is decoded once, and the frames the preview had
// cached stay through the output and after it.
TEST(OutputServiceTest, AnOutputLeavesTheImageCacheBounded)
{
    System::Singleton<Setting::SettingService> settings;
    System::ScopedHooks<System::CoreHooks> core(System::coreHooks());
    // This must be in place before the cache service below is asked for its image cache.
    core->makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
    System::ScopedHooks<Cache::MediaCacheHooks> media(Cache::mediaCacheHooks());
    std::atomic<int> decoded{0};
    // Adding 0.5 before the cut rounds to the nearest frame. A time such as k / 30.0 may come back
    // slightly below k when multiplied by 30, and cutting alone would then name the frame before.
    media->timeToFrame = [](const std::wstring&, double time) { return static_cast<std::int32_t>(time * 30 + 0.5); };
    media->readVideo = [&decoded](const std::wstring&, std::int32_t) {
        ++decoded;
        return Media::ImageBuffer::makeShared(87, 4, 2, 0);
    };
    System::Singleton<Cache::CacheService> caches;
    auto& images = *caches.getInstance()->getImageCache();
    // Stands for what the preview left behind: frames 0 to 3, decoded before any output runs.
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(images.getMovieFrame(L"preview.avi", 0, k / 30.0));
    }

    OutputHarness harness;
    harness.scene = OutputFakes::makeScene(120);
    std::atomic<std::size_t> most{0};
    harness.source->makeFrame = [&](std::int32_t frame, std::int32_t width, std::int32_t height,
                                    std::uint32_t format) -> std::shared_ptr<Media::ImageBuffer> {
        // The load ahead and the read that follows ask for the same frame. The second must find it
        // in the cache, or the decode count would exceed one for each frame.
        images.preLoadMovieFrame(L"clip.avi", 0, frame / 30.0);
        if (!images.getMovieFrame(L"clip.avi", 0, frame / 30.0)) {
            return nullptr;
        }
        // Sampled while each frame renders, because the count after the end would not show a cache
        // that had grown in between.
        most = std::max<std::size_t>(most, images.getStore().getCount());
        return Media::ImageBuffer::makeShared(format, width, height, 0);
    };
    Plugin::OutputService service(false);
    auto writer = addWriter(service);
    writer->body = [](OutputFakes::FakeOutputFile& job) {
        // Makes the job render one frame ahead, so two output frames can hold clip frames at the
        // same time. This is where the 2 in the limit below comes from.
        job.setVideoBufferSize(2);
        for (std::int32_t i = 0; i < job.frameCount; ++i) {
            if (!job.getVideoFrame(job.startFrame + i, 87, false)) {
                return false;
            }
        }
        return true;
    };
    harness.runToEnd(service);
    service.outputFileEnd();
    EXPECT_EQ(harness.balloons, 1) << "the output succeeded";
    // 4 preview frames and 120 clip frames, each decoded once. A higher number would mean that a
    // frame was dropped while it was still needed.
    EXPECT_EQ(decoded.load(), 4 + 120);
    // The preview's four and the clip's frames of the last two output frames.
    EXPECT_LE(most.load(), 4u + 2u);
    // The clip's last frames are gone too once the output has ended; the four that remain are
    // looked up by file and frame number to show they are the preview's.
    EXPECT_EQ(images.getStore().getCount(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(images.getStore().find({L"preview.avi", k})) << k;
    }
}

// Closing the program while an output runs stops the writer at its next frame.
TEST(OutputServiceExitTest, ExitDuringAnOutputAbortsIt)
{
    OutputHarness harness;
    std::atomic<bool> started{false};
    // A weak pointer, so that the test does not itself keep the job alive.
    std::weak_ptr<Plugin::OutputFile> job;
    {
        Plugin::OutputService service(false);
        auto writer = addWriter(service);
        writer->body = [&](OutputFakes::FakeOutputFile& running) {
            started = true;
            // Nothing in the test sets the abort, so this loop ends only if destroying the service
            // does; otherwise the test would hang.
            while (!running.isAborted()) {
                std::this_thread::yield();
            }
            return true;
        };
        service.outputFile(0);
        job = service.getCurrentJob();
        // Waits until the body is running, so the service is destroyed in the middle of an output
        // and not before the worker has picked it up.
        while (!started) {
            std::this_thread::yield();
        }
    }
    // After the service is gone nothing holds the job any more, neither the worker nor the
    // service's current job.
    EXPECT_TRUE(job.expired());
}

}  // namespace
