/*
 * Checks obj.getaudio: the samples, spectra and file data it returns, and how it waits for sound.
 * The scene's audio is rendered on another thread that needs the script lock, so the waiting
 * script must give up every level it holds and take them all back afterwards. The first fixture
 * imitates that render with a thread per request; the second uses the real audio worker, with a
 * script movement on the volume. Runs that could deadlock are put under a watchdog.
 */
#include "script/ScriptAudioFunctions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ScriptFunctionRun.h"
#include "../render/AudioSectionFakes.h"
#include "../render/RenderWorkerFixture.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "effect/object/MovieOutput.h"
#include "effect/script/ScriptMovement.h"
#include "script/EffectScriptRun.h"
#include "platform/gpu/ContextScope.h"
#include "render/AudioCache.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderAudioWorker.h"
#include "script/ScriptHooks.h"

namespace {

// Aborts the program when a run hangs: a deadlock must fail, not stall the suite.
class Watchdog {
public:
    Watchdog()
        : thread([this] {
              std::unique_lock<std::mutex> hold(mutex);
              // The predicate guards against spurious wakeups and against an end signalled before
              // the wait began. The result is false only when two minutes have passed with done
              // still unset.
              if (!ended.wait_for(hold, std::chrono::minutes(2), [this] { return done; })) {
                  std::fprintf(stderr, "obj.getaudio hung: the audio render never got the script lock\n");
                  // A deadlocked run can't be unwound and its threads can't be joined, so ending
                  // the process is the only way out.
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            // Setting done under the mutex keeps the change from falling between the watcher's
            // check and its sleep, where the notification would be lost.
            std::lock_guard<std::mutex> hold(mutex);
            done = true;
        }
        ended.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // Declared last because members are built in order and the thread uses the other three as soon
    // as it starts.
    std::thread thread;
};

class ScriptAudioFunctionsTest : public ScriptFunctionRun {
protected:
    void SetUp() override
    {
        // 48000 samples a second at 30 frames a second make 1600 samples a frame, the block size
        // used below.
        scene.audioRate = 48000;
        scene.videoRate = 30;
        scene.videoScale = 1;
        // The render of the frame's audio runs on its own thread and needs the
        // script lock, as the script movements of audio tracks do.
        hooks->requestSceneAudio = [this](Edit::Scene&, std::int32_t frame) {
            // The buffer is returned at once and still empty; the thread fills it and sets its
            // event. Both sides hold a shared pointer, so it lives until the later of them is
            // finished.
            auto buffer = std::make_shared<Render::RenderAudioWorker::RenderingBuffer>();
            requested = frame;
            // The script thread is about to wait: it must hold no GPU scope.
            EXPECT_FALSE(Platform::Gpu::ContextScope::contextCurrentOnThisThread());
            renders.emplace_back([this, buffer, frame] {
                // Blocks until the script thread has let go of all its levels. If it kept even one
                // while waiting for the event, neither thread could go on.
                lock.lock();
                Media::AudioBuffer& block = buffer->block;
                block.resize(1600, channels);
                for (std::int32_t i = 0; i < 1600; ++i) {
                    // Scripts see samples multiplied by 32768, so for frame 12 the left channel
                    // reads 12, 13, 14 and so on, and the 0.5 on the right reads 16384.
                    block.getChannelData(0)[i] = static_cast<float>(i + frame) / 32768.0f;
                    if (channels == 2) {
                        block.getChannelData(1)[i] = 0.5f;
                    }
                }
                ++rendered;
                // Unlocked before the event is set, so that the woken script thread finds the lock
                // free when it takes its levels back.
                lock.unlock();
                buffer->event.set();
            });
            return buffer;
        };
    }
    // A std::thread destroyed while still joinable ends the program, so the renders are joined
    // even when a test stops early.
    void TearDown() override { joinRenders(); }

    void joinRenders()
    {
        for (std::thread& render : renders) {
            render.join();
        }
        renders.clear();
    }

    // The renders are joined while the watchdog is still alive, so one that is stuck on the script
    // lock is caught as well as a stuck script.
    Outcome runWatched(const std::string& text)
    {
        Watchdog watchdog;
        Outcome outcome = run(text);
        joinRenders();
        return outcome;
    }

    System::ScopedHooks<Script::ScriptHooks> hooks{Script::scriptHooks()};
    std::vector<std::thread> renders;
    // Atomic because the render threads count it up while the test thread resets and reads it.
    std::atomic<int> rendered{0};
    // Stays at -1 until a script asks for audio.
    std::int32_t requested = -1;
    std::int32_t channels = 2;
};

TEST_F(ScriptAudioFunctionsTest, SceneAudioOfTheFrame)
{
    // Frame 12: left i + 12, right 16384 in sample units.
    const struct {
        const char* script;
        const char* result;
        const char* error;
    } cases[] = {
        {"local n, rate, t = obj.getaudio(nil, 'audiobuffer', 'pcm') result = n .. ',' .. rate .. ',' .. #t",
         "1600,48000,1600", ""},
        {"result = select('#', obj.getaudio(nil, 'audiobuffer', 'pcm'))", "3", ""},
        {"local n, rate, t = obj.getaudio(nil, 'audiobuffer', 'pcm', 100) result = n .. ',' .. #t", "100,100", ""},
        {"result = select('#', obj.getaudio(nil, 'audiobuffer', 'pcm', 0))", "0", ""},
        {"local _, _, t = obj.getaudio(nil, 'audiobuffer', 'pcm') result = t[1] .. ',' .. t[1600]",
         "16396,17995", ""},
        {"local _, _, t = obj.getaudio(nil, 'audiobuffer', '.l') result = t[1] .. ',' .. t[3]", "12,14", ""},
        {"local _, _, t = obj.getaudio(nil, 'audiobuffer', 'pcm.r') result = t[1] .. ',' .. t[3]", "16384,16384", ""},
        {"local _, _, t = obj.getaudio(nil, 'audiobuffer', 'pcm.x') result = t[1]", "16396", ""},
        {"local t = {x = 'kept', 1, 2, 3, 4, 5} "
         "local n, rate, extra = obj.getaudio(t, 'audiobuffer', '.l', 3) "
         "result = n .. ',' .. rate .. ',' .. tostring(extra) .. ',' .. t[3] .. ',' .. t[4] .. ',' .. t.x",
         "3,48000,nil,14,4,kept", ""},
        {"obj.getaudio(5, 'audiobuffer', 'pcm')", "nil", "attempt to index a number value"},
        {"obj.getaudio(nil, nil, 'pcm')", "nil", "bad argument #2"},
        {"obj.getaudio(nil, 'audiobuffer')", "nil", "bad argument #3"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = runWatched(c.script);
        EXPECT_EQ(outcome.result, c.result) << c.script;
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << c.script << ": " << outcome.error;
        // Finding an empty text succeeds in every string, so the check above says nothing when no
        // error is expected, and the error has to be compared here.
        if (c.error[0] == '\0') {
            EXPECT_EQ(outcome.error, "") << c.script;
            EXPECT_EQ(requested, 12) << c.script;
        }
    }
    // Each run has to leave the lock as it found it, the runs that ended in an error included.
    EXPECT_EQ(lock.levels(), 0);
}

TEST_F(ScriptAudioFunctionsTest, ASuffixOnMonoSilencesItsOnlyChannel)
{
    // Without a suffix the single channel is counted twice, so the first sample is 12 + 12 = 24.
    // With '.l' or '.r' it reads as silence.
    channels = 1;
    EXPECT_EQ(runWatched("local _, _, t = obj.getaudio(nil, 'audiobuffer', 'pcm') result = t[1]").result, "24");
    EXPECT_EQ(runWatched("local _, _, t = obj.getaudio(nil, 'audiobuffer', 'pcm.l') result = t[1]").result, "0");
    EXPECT_EQ(runWatched("local _, _, t = obj.getaudio(nil, 'audiobuffer', 'pcm.r') result = t[1]").result, "0");
}

TEST_F(ScriptAudioFunctionsTest, EveryLevelOfTheScriptLockIsGivenUpWhileWaiting)
{
    // Depth 1 is the run's own level; depth 2 adds one held around it, as a
    // script nested in another's run holds.
    for (const int outer : {0, 1}) {
        for (int i = 0; i < outer; ++i) {
            lock.lock();
        }
        rendered = 0;
        // Two calls in one run show that the levels were really taken back after the first wait:
        // the second has to give them up again. Each call returns 1600, hence 3200.
        const Outcome outcome =
            runWatched("local before = obj.getaudio(nil, 'audiobuffer', 'pcm') "
                       "local n = obj.getaudio(nil, 'audiobuffer', 'pcm') result = before + n");
        EXPECT_EQ(outcome.error, "") << outcome.error;
        EXPECT_EQ(outcome.result, "3200");
        EXPECT_EQ(rendered.load(), 2);
        EXPECT_EQ(lock.levels(), outer) << "the levels come back after the run";
        // Undoes the levels taken above, so the next depth starts from an unheld lock.
        for (int i = 0; i < outer; ++i) {
            lock.unlock();
        }
    }
}

TEST_F(ScriptAudioFunctionsTest, WithoutAudioNothingIsReturned)
{
    // The hook hands back no buffer, so there is nothing to wait for, and the script gets no
    // values rather than an error.
    hooks->requestSceneAudio = [](Edit::Scene&, std::int32_t) {
        return std::shared_ptr<Render::RenderAudioWorker::RenderingBuffer>();
    };
    EXPECT_EQ(run("result = select('#', obj.getaudio(nil, 'audiobuffer', 'pcm'))").result, "0");
    // No audio cache in this program: a file gives nothing either.
    EXPECT_EQ(run("result = select('#', obj.getaudio(nil, 'missing.wav', 'pcm'))").result, "0");
}

TEST_F(ScriptAudioFunctionsTest, SpectrumAndFourierLengths)
{
    // The length is 1024 when none is given and also the upper limit, so 5000 becomes 1024 while 5
    // stays 5. A constant channel has its whole content in the lowest bin: the spectrum shows 0
    // throughout, while the fourier form has 32767 in its first entry and less than 1 in the
    // third.
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"local n, _, t = obj.getaudio(nil, 'audiobuffer', 'spectrum', 5000) result = n .. ',' .. #t", "1024,1024"},
        {"local n = obj.getaudio(nil, 'audiobuffer', 'spectrum', 5) result = n", "5"},
        {"local n = obj.getaudio(nil, 'audiobuffer', 'spectrum') result = n", "1024"},
        {"local n = obj.getaudio(nil, 'audiobuffer', 'fourier.r') result = n", "1024"},
        // The right channel is constant: nothing above the lowest bins; the left one is a ramp.
        {"local _, _, t = obj.getaudio(nil, 'audiobuffer', 'spectrum.r', 64) "
         "local m = 0 for i = 1, #t do m = math.max(m, t[i]) end result = m",
         "0"},
        {"local _, _, t = obj.getaudio(nil, 'audiobuffer', 'fourier.r') result = t[1] .. ',' .. tostring(t[3] < 1)",
         "32767,true"},
        {"local _, _, t = obj.getaudio(nil, 'audiobuffer', 'fourier.l') result = t[1] > 100 and t[1] < 32767",
         "true"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = runWatched(c.script);
        EXPECT_EQ(outcome.error, "") << c.script;
        EXPECT_EQ(outcome.result, c.result) << c.script;
    }
}

TEST_F(ScriptAudioFunctionsTest, AFileIsReadAtTheObjectsPosition)
{
    // One second blocks of a 48 kHz file whose left sample n is n / 65536, right silent.
    System::ScopedHooks<Cache::MediaCacheHooks> cacheHooks{Cache::mediaCacheHooks()};
    Cache::AudioCache cache;
    std::vector<std::wstring> asked;
    cacheHooks->getAudioCache = [&] { return &cache; };
    // Notes every name asked for, so the test can see how the script's path was resolved.
    // Returning false means that there is no such file.
    cacheHooks->getAudioInfo = [&](const std::wstring& name, std::int32_t& rate, std::int64_t& count) {
        asked.push_back(name);
        if (name.find(L"missing") != std::wstring::npos) {
            return false;
        }
        rate = 48000;
        count = 48000 * 10;
        return true;
    };
    // A block is one second long, so block 2 would start at sample 96000. The samples are
    // interleaved; the right ones keep the zero they were created with.
    cacheHooks->readAudio = [](const std::wstring&, std::int32_t block) {
        std::vector<float> interleaved(48000 * 2, 0.0f);
        for (int i = 0; i < 48000; ++i) {
            interleaved[static_cast<std::size_t>(i) * 2] = static_cast<float>(block * 48000 + i) / 65536.0f;
        }
        // The size is passed in bytes, four for each float.
        return std::make_shared<Media::AudioBlockBuffer>(interleaved.data(),
                                                         static_cast<std::uint32_t>(interleaved.size() * 4), 3, 32, 2);
    };
    // Frame 12 of an object from frame 10: samples 3200 on.
    const struct {
        const char* script;
        const char* result;
        const wchar_t* path;
    } cases[] = {
        {"local n, rate, t = obj.getaudio(nil, 'tone.wav', 'pcm') result = n .. ',' .. rate .. ',' .. t[1] .. ',' .. t[2]",
         "1600,48000,1600,1600.5", L"/scripts/効果/tone.wav"},
        {"local n, rate, t = obj.getaudio(nil, [[\\\\share\\tone.wav]], 'pcm.r') result = n .. ',' .. t[1]", "1600,0",
         L"\\\\share\\tone.wav"},
        {"result = select('#', obj.getaudio(nil, 'missing.wav', 'pcm'))", "0", L"/scripts/効果/missing.wav"},
    };
    for (const auto& c : cases) {
        asked.clear();
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.error, "") << c.script;
        EXPECT_EQ(outcome.result, c.result) << c.script;
        // Must hold before front() is called, which is undefined on an empty vector.
        ASSERT_FALSE(asked.empty()) << c.script;
        EXPECT_EQ(asked.front(), c.path) << c.script;
    }
    // The hooks write to asked, which is destroyed before the cache, so the cache is stopped while
    // both still exist.
    cache.stop();
}

}  // namespace

namespace {

// getaudio over the real audio worker: the scene's tone plays through "映像再生"
// whose volume follows a script movement, which the worker's object thread
// runs under the same script lock the waiting video script held.
class ScriptAudioOverTheWorker : public ScriptFunctionRun, public RenderTest::Services {
protected:
    void SetUp() override
    {
        sceneOfTheWorker().audioRate = 48000;
        sceneOfTheWorker().videoRate = 30;
        sceneOfTheWorker().videoScale = 1;
        auto tone = builder.tone(1, 0, 100, AudioTest::kConstant);
        // Marks the input as sound only.
        tone.input->media = Effect::EffectMedia::Audio;
        // The cast is unchecked and relies on the builder placing the output second, right after
        // the input.
        auto& output = static_cast<Effect::MovieOutput&>(*tone.object->effects.list[1]);
        movement.engine = jit;
        movement.scriptText = "return 50";
        output.volume.movement = &movement;
        // The movement runs its script through this hook, and the audio request below goes to the
        // real worker. Together they close the circle: video script, worker, movement script, all
        // under one lock.
        effect->runMovementScript = &Plugin::runMovementScript;
        script->requestSceneAudio = [this](Edit::Scene& scene, std::int32_t frame) {
            return worker.requestRenderingBuffer(scene, frame);
        };
        // The video script draws in the scene whose sound it asks for.
        context.scene = &sceneOfTheWorker();
    }

    // Both base classes bring a scene, so the worker's has to be named explicitly.
    Edit::Scene& sceneOfTheWorker() { return RenderTest::Services::scene(); }

    System::ScopedHooks<Script::ScriptHooks> script{Script::scriptHooks()};
    System::ScopedHooks<Effect::EffectHooks> effect{Effect::effectHooks()};
    AudioTest::SceneBuilder builder{sceneOfTheWorker()};
    Effect::ScriptMovement movement{L"半分"};
    // Declared last and therefore destroyed first, while the movement, the builder and the hooks
    // that its threads use still exist.
    Render::RenderAudioWorker worker{edit()};
};

}  // namespace

TEST_F(ScriptAudioOverTheWorker, TheMovementOfAnAudioTrackRunsWhileTheScriptWaits)
{
    // Depth 1: the run's own level; depth 2: one more held around it.
    for (const int outer : {0, 1}) {
        SCOPED_TRACE(outer == 0 ? "no nesting" : "depth 2");
        for (int i = 0; i < outer; ++i) {
            lock.lock();
        }
        Outcome outcome;
        {
            // The inner block ends the watchdog as soon as the run returns, so the two minutes
            // cover this run alone.
            Watchdog watchdog;
            outcome = run("local n, _, t = obj.getaudio(nil, 'audiobuffer', 'pcm.l') result = n .. ',' .. t[1] .. ',' .. t[n]");
        }
        EXPECT_EQ(outcome.error, "");
        // The tone's 0.5 on the left at a volume of 50 from the movement: a quarter of full scale.
        EXPECT_EQ(outcome.result, "1600,8192,8192");
        EXPECT_EQ(lock.levels(), outer);
        for (int i = 0; i < outer; ++i) {
            lock.unlock();
        }
    }
    // The right samples alone don't show that the movement ran without complaint, so the log may
    // hold no line from its getValue.
    for (const auto& line : log.snapshot()) {
        EXPECT_NE(line.source, "Effect::ScriptMovement::getValue") << line.message;
    }
}
