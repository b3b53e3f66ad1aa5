/*
 * Drives the audio service through SDL's driver choice and checks its volume, queue, time
 * stretching and output. Tests on the dummy driver look at the service's counters, the log and the
 * voice itself, while the disk driver tests read back the samples that were played and let sox
 * measure them. The driver is picked through an environment variable, so it has to be set before a
 * player is created. Blocks are interleaved stereo floats, 8 bytes a frame, and are moved into the
 * service when submitted.
 */
#include "media/XAudio2Service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/LogCapture.h"
#include "platform/audio/VoiceEngine.h"

namespace {

using Media::XAudio2Service;

// Makes a stereo block with one value in both channels. The allocation is rounded up to a multiple
// of 32 bytes while size keeps the real length: 441 frames are 3528 bytes in a 3552 byte
// allocation. Tests that count queued bytes rely on size, not on the allocation.
std::unique_ptr<System::AlignedBuffer> block(std::uint32_t frames, float value = 0.0f)
{
    auto b = std::make_unique<System::AlignedBuffer>();
    b->allocMemory((frames * 8 + 31) / 32 * 32);
    b->size = frames * 8;
    for (std::uint32_t i = 0; i < frames * 2; ++i) {
        b->as<float>()[i] = value;
    }
    return b;
}

// The start argument is the frame number at which the sine begins. Passing the total of the
// earlier frames keeps the phase running across blocks, so joins add no click that would disturb
// the measured peak or frequency.
std::unique_ptr<System::AlignedBuffer> tone(std::uint32_t frames, std::uint32_t rate, double hz, std::uint32_t start)
{
    auto b = block(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float v = static_cast<float>(std::sin(2.0 * M_PI * hz * (start + i) / rate));
        b->as<float>()[2 * i] = v;
        b->as<float>()[2 * i + 1] = v;
    }
    return b;
}

class XAudio2ServiceTest : public testing::Test {
protected:
    void useDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    // The variable belongs to the whole process, so without this a later test would inherit the
    // driver of the one before it.
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(XAudio2ServiceTest, VolumeIsClampedAndSetOncePerValue)
{
    useDriver("dummy");
    XAudio2Service audio;
    audio.createPlayer(44100, 1.0);
    ASSERT_TRUE(audio.hasSourceVoice());
    audio.setVolume(150);
    EXPECT_EQ(audio.getSourceVoice()->getVolume(), 1.0f);
    audio.setVolume(-5);
    EXPECT_EQ(audio.getSourceVoice()->getVolume(), 0.0f);
    audio.setVolume(50);
    EXPECT_EQ(audio.getSourceVoice()->getVolume(), 0.5f);
    // The same value again does not reach the voice.
    audio.getSourceVoice()->setVolume(0.25f);
    audio.setVolume(50);
    EXPECT_EQ(audio.getSourceVoice()->getVolume(), 0.25f);
    // A new voice always gets the next value.
    audio.releasePlayer();
    EXPECT_FALSE(audio.hasSourceVoice());
    audio.createPlayer(44100, 1.0);
    // The service was last given 50, and it gets 50 again below. Reading 0.5 afterwards shows that
    // the remembered value is not held against a fresh voice; otherwise 0.25 would remain.
    audio.getSourceVoice()->setVolume(0.25f);
    audio.setVolume(50);
    EXPECT_EQ(audio.getSourceVoice()->getVolume(), 0.5f);
}

TEST_F(XAudio2ServiceTest, PlayAndStopLogOncePerChange)
{
    useDriver("dummy");
    XAudio2Service audio;
    LogCapture log;
    audio.play();  // no voice: nothing
    audio.createPlayer(48000, 1.0);
    // Stopping a player that was never started must not log, or the stop count below would be 2.
    // The repeated play is there for the same reason.
    audio.stop();
    audio.play();
    audio.play();
    EXPECT_TRUE(audio.isPlaying());
    audio.stop();
    EXPECT_FALSE(audio.isPlaying());
    EXPECT_EQ(log.count("INFO|Media::XAudio2Service::play|start audio player"), 1);
    EXPECT_EQ(log.count("INFO|Media::XAudio2Service::stop|stop audio player"), 1);
}

TEST_F(XAudio2ServiceTest, NewRateKeepsVoicesAndDropsTheQueue)
{
    useDriver("dummy");
    XAudio2Service audio;
    audio.createPlayer(44100, 1.0);
    auto* voice = audio.getSourceVoice();
    // The player is not started, so nothing is consumed and the counts are exact: two blocks of
    // 3528 bytes make 7056.
    audio.submitBuffer(block(441));
    audio.submitBuffer(block(441));
    EXPECT_EQ(audio.getQueueCount(), 2u);
    EXPECT_EQ(audio.getQueuedBytes(), 2u * 441 * 8);
    audio.createPlayer(48000, 1.0);
    // The same pointer means that the voice was kept, not rebuilt, so its own queue has to be
    // emptied along with the service's counters.
    EXPECT_EQ(audio.getSourceVoice(), voice);
    EXPECT_EQ(audio.getSampleRate(), 48000);
    EXPECT_EQ(audio.getQueueCount(), 0u);
    EXPECT_EQ(audio.getQueuedBytes(), 0u);
    EXPECT_EQ(voice->getQueuedCount(), 0u);
}

TEST_F(XAudio2ServiceTest, ScrubBlockIsDroppedWhileTwoAreQueued)
{
    useDriver("dummy");
    XAudio2Service audio;
    audio.createPlayer(44100, 1.0);
    // Stopped, so the voice keeps both blocks.
    audio.submitBuffer(block(441));
    audio.submitBuffer(block(441));
    // A dropped block must have no side effects: the volume stays at 1.0 instead of moving to 0.8,
    // and playback does not start.
    audio.playContinue(80, 44100, block(441));
    EXPECT_EQ(audio.getQueueCount(), 2u);
    EXPECT_FALSE(audio.isPlaying());
    EXPECT_EQ(audio.getSourceVoice()->getVolume(), 1.0f);
    // With room it is queued and played.
    audio.clearBuffer();
    audio.playContinue(80, 44100, block(441));
    EXPECT_EQ(audio.getQueueCount(), 1u);
    EXPECT_TRUE(audio.isPlaying());
    EXPECT_EQ(audio.getSourceVoice()->getVolume(), 0.8f);
}

TEST_F(XAudio2ServiceTest, PlayedBlocksAreReclaimed)
{
    useDriver("dummy");
    XAudio2Service audio;
    audio.createPlayer(48000, 1.0);
    audio.submitBuffer(block(480));
    audio.submitBuffer(block(480));
    audio.play();
    // The two blocks last 20 ms together. The loop gives up after about 5 seconds, so a stuck
    // voice fails the assertion instead of hanging the run.
    for (int i = 0; i < 500 && audio.getSourceVoice()->getQueuedCount() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(audio.getSourceVoice()->getQueuedCount(), 0u);
    // The voice drains by itself; the service's count and byte total are checked after this call,
    // which brings them in line with it.
    audio.reclaimBuffers();
    EXPECT_EQ(audio.getQueueCount(), 0u);
    EXPECT_EQ(audio.getQueuedBytes(), 0u);
}

TEST_F(XAudio2ServiceTest, StretchAtTwiceTheSpeedHalvesBlocksAndCarriesRemainders)
{
    useDriver("dummy");
    XAudio2Service audio;
    audio.createPlayer(44100, 2.0);
    EXPECT_TRUE(audio.isStretching());
    // A segment is 40 ms long: 44100 * 0.04 = 1764 frames. At speed 2 each one uses up 3528 input
    // frames, so the 7056 below give two segments, or 3528 output frames.
    EXPECT_EQ(audio.getSegmentFrames(), 1764u);
    // Frame i holds i, so each output frame shows which frames were mixed.
    auto input = block(7056);
    for (std::uint32_t i = 0; i < 7056; ++i) {
        input->as<float>()[2 * i] = static_cast<float>(i);
        input->as<float>()[2 * i + 1] = -static_cast<float>(i);
    }
    auto output = audio.stretch(std::move(input));
    ASSERT_EQ(output->size, 3528u * 8);
    const float* out = output->as<float>();
    for (std::uint32_t k : {0u, 1u, 500u, 1763u}) {
        // (1 - k/L) g[k] + (k/L) g[L + k]
        const double w = k / 1764.0;
        // The output fades from the first half of the gathered run to the second. For k = 500, w
        // is about 0.283, and 500 + w * 1764 gives 1000, twice the frame number. The right channel
        // holds negated values, so swapped channels would show.
        EXPECT_NEAR(out[2 * k], (1 - w) * k + w * (1764 + k), 0.05) << k;
        EXPECT_NEAR(out[2 * k + 1], -((1 - w) * k + w * (1764 + k)), 0.05) << k;
    }
    // The second segment starts at input frame 3528.
    EXPECT_NEAR(out[2 * 1764], 3528.0, 0.01);

    // A segment needs 3528 frames, so these 1000 are held back and yield nothing. With the next
    // 2600 there are 3600, enough for one segment of 1764 frames, with 72 left over.
    audio.submitBuffer(block(1000, 0.5f));
    EXPECT_EQ(audio.getQueueCount(), 0u);  // empty result, not submitted
    audio.submitBuffer(block(2600, 0.5f));
    EXPECT_EQ(audio.getQueueCount(), 1u);
    EXPECT_EQ(audio.getQueuedBytes(), 1764u * 8);
}

TEST_F(XAudio2ServiceTest, RunOfExactlyOneSegmentIsCopiedUnchanged)
{
    useDriver("dummy");
    XAudio2Service audio;
    // 1920 * 1.0001 is 1920.192, so the runs cannot all have the same whole length. The 3841 input
    // frames split into 1921 and 1920, and the second run has no extra frames to blend with.
    audio.createPlayer(48000, 1.0001);
    const std::uint32_t length = audio.getSegmentFrames();
    ASSERT_EQ(length, 1920u);
    // The first segment gathers 1921 frames, the second exactly 1920.
    auto input = block(2 * length + 1);
    for (std::uint32_t i = 0; i < 2 * length + 1; ++i) {
        input->as<float>()[2 * i] = static_cast<float>(i);
        input->as<float>()[2 * i + 1] = static_cast<float>(i) + 0.5f;
    }
    auto output = audio.stretch(std::move(input));
    ASSERT_EQ(output->size, 2 * length * 8);
    const float* out = output->as<float>();
    for (std::uint32_t k = 0; k < length; ++k) {
        // The second segment starts at input frame 1921, hence the added 1. Exact comparison is
        // valid because these whole and half values fit a float without rounding.
        ASSERT_EQ(out[2 * (length + k)], static_cast<float>(length + 1 + k)) << k;
        ASSERT_EQ(out[2 * (length + k) + 1], static_cast<float>(length + 1 + k) + 0.5f) << k;
    }
}

TEST_F(XAudio2ServiceTest, UnknownDriverWarnsAndLeavesNoVoices)
{
    useDriver("no-such-audio-driver");
    XAudio2Service audio;
    LogCapture log;
    audio.createPlayer(48000, 1.0);
    EXPECT_FALSE(audio.hasSourceVoice());
    EXPECT_EQ(log.count("WARN|Media::XAudio2Service::createPlayer|audio player initialize failed."), 1);
    // The failure is not remembered: a second call tries again and warns again.
    audio.createPlayer(48000, 1.0);
    EXPECT_EQ(log.count("WARN|Media::XAudio2Service::createPlayer|audio player initialize failed."), 2);
    // Everything else runs on silently.
    audio.submitBuffer(block(100));
    audio.setVolume(10);
    audio.play();
    EXPECT_EQ(audio.getQueueCount(), 0u);
    EXPECT_FALSE(audio.isPlaying());
    // Without a voice, playContinue tries to create the player itself, and the warning carries its
    // own name instead of createPlayer's.
    audio.playContinue(50, 48000, block(100));
    EXPECT_EQ(log.count("WARN|Media::XAudio2Service::playContinue|audio player initialize failed."), 1);
    EXPECT_FALSE(audio.hasSourceVoice());
}

// The disk driver writes what the device plays to SDL_DISKAUDIOFILE as float stereo.
class DiskOutputTest : public XAudio2ServiceTest {
protected:
    void SetUp() override
    {
        const char* file = std::getenv("SDL_DISKAUDIOFILE");
        ASSERT_NE(file, nullptr) << "tests run under tests/isolate.sh";
        output = file;
        useDriver("disk");
    }

    // Plays the blocks and returns what reached the file, leading and trailing silence cut.
    std::vector<float> playAll(XAudio2Service& audio, std::vector<std::unique_ptr<System::AlignedBuffer>> blocks)
    {
        for (auto& b : blocks) {
            audio.submitBuffer(std::move(b));
        }
        audio.play();
        // Waits up to about 10 seconds for the voice to hand over its blocks. An empty queue does
        // not yet mean that the samples have reached the file, hence the second wait below.
        for (int i = 0; i < 1000 && audio.getSourceVoice()->getQueuedCount() != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The device writes on until silence follows the last of the content.
        std::vector<float> samples;
        for (int i = 0; i < 300; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            samples = readOutput();
            // Looks at the last 8192 samples, which are 4096 stereo frames or about 85 ms at 48
            // kHz. Silence that long is far beyond a zero crossing of the tones, so it marks the
            // end of the content. The loop stops after about 6 seconds at the latest.
            const std::size_t tail = std::min<std::size_t>(samples.size(), 8192);
            if (samples.size() > 8192
                && std::all_of(samples.end() - static_cast<std::ptrdiff_t>(tail), samples.end(),
                               [](float v) { return v == 0.0f; })) {
                break;
            }
        }
        audio.releasePlayer();
        // Read again after the release, since the device may have written more since the last
        // look.
        samples = readOutput();
        std::size_t first = 0;
        while (first < samples.size() && samples[first] == 0.0f) {
            ++first;
        }
        std::size_t last = samples.size();
        while (last > first && samples[last - 1] == 0.0f) {
            --last;
        }
        // Steps back to a left sample if the cut fell on a right one, for example from 7 to 6.
        // Otherwise the channels would be swapped for sox.
        first -= first % 2;
        return {samples.begin() + static_cast<std::ptrdiff_t>(first),
                samples.begin() + static_cast<std::ptrdiff_t>(last)};
    }

    std::vector<float> readOutput() const
    {
        std::ifstream in(output, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The file may still be growing while it is read, so the division drops a float that is
        // not complete yet.
        std::vector<float> samples(bytes.size() / 4);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
        return samples;
    }

    // sox's statistics of float stereo samples at a rate.
    std::string soxStat(const std::vector<float>& samples, std::uint32_t rate)
    {
        // The inner block closes the stream before sox opens the file; samples still in its buffer
        // would be missing otherwise.
        const std::string raw = output + ".cut.raw";
        {
            std::ofstream out(raw, std::ios::binary);
            out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
        }
        // The stat effect prints to standard error, which popen does not capture, so it is
        // redirected. Remix 1 measures the left channel alone.
        const std::string command = "sox -t raw -e floating-point -b 32 -c 2 -r " + std::to_string(rate) + " " + raw
                                    + " -n remix 1 stat 2>&1";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, pipe)) {
                text += line;
            }
            pclose(pipe);
        }
        return text;
    }

    // Returns the number after the first colon that follows the name. The name must match sox's
    // label to the space, as in "Rough   frequency". A missing label gives NAN, which fails
    // EXPECT_NEAR, so empty sox output cannot pass a test.
    static double field(const std::string& stat, const std::string& name)
    {
        const auto at = stat.find(name);
        if (at == std::string::npos) {
            return NAN;
        }
        return std::atof(stat.c_str() + stat.find(':', at) + 1);
    }

    std::string output;
};

TEST_F(DiskOutputTest, VolumeFiftyGivesPeakOneHalf)
{
    XAudio2Service audio;
    audio.createPlayer(48000, 1.0);
    ASSERT_TRUE(audio.hasSourceVoice());
    audio.setVolume(50);
    std::vector<std::unique_ptr<System::AlignedBuffer>> blocks;
    blocks.push_back(tone(4800, 48000, 1000.0, 0));
    blocks.push_back(tone(4800, 48000, 1000.0, 4800));
    const auto samples = playAll(audio, std::move(blocks));
    // 9600 frames were submitted. The lower bound leaves room for the zeros trimmed at both ends,
    // since a sine starts at zero.
    ASSERT_GE(samples.size(), 2u * 9000);
    const std::string stat = soxStat(samples, 48000);
    EXPECT_NEAR(field(stat, "Maximum amplitude"), 0.5, 0.002) << stat;
}

TEST_F(DiskOutputTest, StretchedToneKeepsItsPitch)
{
    XAudio2Service audio;
    audio.createPlayer(48000, 2.0);
    ASSERT_TRUE(audio.hasSourceVoice());
    std::vector<std::unique_ptr<System::AlignedBuffer>> blocks;
    for (std::uint32_t i = 0; i < 6; ++i) {
        // 57600 frames at 3840 per segment give 15 segments of 1920, or 28800 frames. A block
        // holds two and a half segments, so remainders must carry over. The two mixed halves lie
        // 1920 frames apart, 40 whole periods of the tone, and therefore add in phase.
        blocks.push_back(tone(9600, 48000, 1000.0, i * 9600));
    }
    const auto samples = playAll(audio, std::move(blocks));
    // 1.2 s of input at speed 2: about 0.6 s.
    EXPECT_NEAR(samples.size() / 2 / 48000.0, 0.6, 0.05);
    const std::string stat = soxStat(samples, 48000);
    EXPECT_NEAR(field(stat, "Rough   frequency"), 1000.0, 15.0) << stat;
}

TEST_F(DiskOutputTest, SourceRateDifferentFromTheDeviceIsConverted)
{
    XAudio2Service audio;
    audio.createPlayer(48000, 1.0);
    ASSERT_TRUE(audio.hasSourceVoice());
    // The device stays at 48 kHz; the voice now plays 24 kHz blocks.
    audio.playContinue(100, 24000, tone(4800, 24000, 500.0, 0));
    std::vector<std::unique_ptr<System::AlignedBuffer>> blocks;
    blocks.push_back(tone(4800, 24000, 500.0, 4800));
    const auto samples = playAll(audio, std::move(blocks));
    // Two blocks of 4800 frames at 24 kHz last 0.4 s. Played unconverted at 48 kHz they would last
    // 0.2 s and sound at 1000 Hz, so length and frequency both reveal a missing conversion.
    EXPECT_NEAR(samples.size() / 2 / 48000.0, 0.4, 0.05);
    const std::string stat = soxStat(samples, 48000);
    EXPECT_NEAR(field(stat, "Rough   frequency"), 500.0, 15.0) << stat;
}

}  // namespace
