/*
 * Tests the chain of engine, mastering voice and source voice on SDL's dummy driver, so no sound
 * hardware is needed. Each object is created from the one before it, and the locals are declared
 * in that order so that they are destroyed in reverse. Failures come back as negative results with
 * the output pointer left empty.
 */
#include "platform/audio/VoiceEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace Platform::Audio;

class VoiceEngineTest : public testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

bool waitUntilEmpty(const SourceVoice& voice)
{
    // Gives up after 5 seconds, so a voice that never drains fails the test instead of hanging it.
    for (int i = 0; i < 500 && voice.getQueuedCount() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return voice.getQueuedCount() == 0;
}

TEST_F(VoiceEngineTest, StoppedVoiceKeepsItsBlocksAndPlayingDrainsThem)
{
    std::unique_ptr<VoiceEngine> engine;
    ASSERT_GE(VoiceEngine::create(engine), 0);
    std::unique_ptr<MasteringVoice> master;
    ASSERT_GE(MasteringVoice::create(*engine, 48000, master), 0);
    EXPECT_EQ(master->getSampleRate(), 48000u);
    std::unique_ptr<SourceVoice> voice;
    ASSERT_GE(SourceVoice::create(*master, 48000, voice), 0);
    // 480 stereo frames of float samples are 960 values or 480 * 8 = 3840 bytes, which last 10 ms
    // at 48000.
    std::vector<float> a(2 * 480, 0.25f);
    std::vector<float> b(2 * 480, -0.25f);
    EXPECT_GE(voice->submit(a.data(), 480 * 8), 0);
    EXPECT_GE(voice->submit(b.data(), 480 * 8), 0);
    EXPECT_GE(voice->submit(b.data(), 0), 0);  // nothing to play: not queued
    // The two blocks last 20 ms together, so a voice that was already running would have used them
    // up by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(voice->getQueuedCount(), 2u);
    // A new rate keeps the queue.
    EXPECT_GE(voice->setSampleRate(44100), 0);
    EXPECT_EQ(voice->getQueuedCount(), 2u);
    EXPECT_GE(voice->start(), 0);
    EXPECT_TRUE(waitUntilEmpty(*voice));
    EXPECT_GE(voice->stop(), 0);
    // The voice is stopped here, so the block stays queued until flush drops it.
    EXPECT_GE(voice->submit(a.data(), 480 * 8), 0);
    EXPECT_GE(voice->flush(), 0);
    EXPECT_EQ(voice->getQueuedCount(), 0u);
}

TEST_F(VoiceEngineTest, OneSourcePerDeviceAndBadRatesRefused)
{
    std::unique_ptr<VoiceEngine> engine;
    ASSERT_GE(VoiceEngine::create(engine), 0);
    std::unique_ptr<MasteringVoice> master;
    ASSERT_GE(MasteringVoice::create(*engine, 44100, master), 0);
    std::unique_ptr<SourceVoice> first;
    ASSERT_GE(SourceVoice::create(*master, 44100, first), 0);
    std::unique_ptr<SourceVoice> second;
    EXPECT_LT(SourceVoice::create(*master, 44100, second), 0);
    EXPECT_EQ(second, nullptr);
    EXPECT_LT(first->setSampleRate(0), 0);
    EXPECT_GE(first->setVolume(0.5f), 0);
    EXPECT_EQ(first->getVolume(), 0.5f);
    // Frees the device's only source place; otherwise the creations below would be refused for
    // that reason and not for their rate.
    first.reset();
    // A refused rate registers nothing: the device is free again afterwards.
    std::unique_ptr<SourceVoice> zeroRate;
    EXPECT_EQ(SourceVoice::create(*master, 0, zeroRate), Platform::Os::kInvalidArgument);
    EXPECT_EQ(zeroRate, nullptr);
    // Succeeds only if the refused creation above did not keep the place.
    EXPECT_GE(SourceVoice::create(*master, 22050, second), 0);
}

// The process keeps its own TERM and INT: SDL's handlers would swallow them into its event
// queue, which nobody reads, so a playing editor ignored a logout's TERM.
TEST_F(VoiceEngineTest, TheSignalsKeepTheirActionsWhileTheEngineRuns)
{
    std::unique_ptr<VoiceEngine> engine;
    ASSERT_GE(VoiceEngine::create(engine), 0);
    // Runs while the engine is alive, since its creation is what could have replaced the handlers.
    for (const int signal : {SIGTERM, SIGINT}) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

TEST_F(VoiceEngineTest, UnknownDriverFailsToStart)
{
    // Overrides the dummy driver from SetUp; TearDown clears the variable again.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::unique_ptr<VoiceEngine> engine;
    EXPECT_LT(VoiceEngine::create(engine), 0);
    EXPECT_EQ(engine, nullptr);
}

}  // namespace
