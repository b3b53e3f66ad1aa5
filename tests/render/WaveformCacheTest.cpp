/*
 * Checks how audio samples become byte pairs of minimum and maximum, and how the waveform cache
 * builds and stores them. Each second has 128 pairs, or 256 bytes, and setBlock fills the pairs of
 * one second by its index. In the cache tests, hooks replace file reading, the playing state and
 * the window command, so a build runs on made-up audio.
 */
#include "media/WaveformBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/AudioBuffer.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "render/AudioCache.h"
#include "render/MediaCacheHooks.h"
#include "render/WaveformCache.h"

namespace waveform_cache_test {

namespace {

// samples counts per channel, so the vector holds samples * channels floats; the buffer takes its
// size in bytes, hence the factor 4.
std::shared_ptr<Media::AudioBlockBuffer> constantBlock(float value, std::int32_t samples, std::uint32_t channels)
{
    std::vector<float> data(static_cast<std::size_t>(samples) * channels, value);
    return std::make_shared<Media::AudioBlockBuffer>(data.data(), static_cast<std::uint32_t>(data.size() * 4), 3, 32,
                                                     channels);
}

TEST(WaveformBufferTest, MonoHalfGivesPairs128And192)
{
    Media::WaveformBuffer waveform(3);
    // 3 seconds * 128 pairs = 384 pairs, and two bytes for each pair give 768.
    EXPECT_EQ(waveform.pairCount, 384);
    EXPECT_EQ(waveform.data.size, 768u) << "2.5 s of audio gives three seconds of pairs";
    const auto block = constantBlock(0.5f, 44100, 1);
    waveform.setBlock(block.get(), 1);
    for (int s = 0; s < 128; ++s) {
        // Block 1 begins at pair 128. A level of 0.5 maps to 128 + 0.5 * 128 = 192, while the
        // minimum stays at the zero line, 128, although no sample is that low.
        EXPECT_EQ(waveform.data.data[(128 + s) * 2], 128) << s;
        EXPECT_EQ(waveform.data.data[(128 + s) * 2 + 1], 192) << s;
        EXPECT_EQ(waveform.data.data[s * 2 + 1], 0) << "other blocks stay untouched";
    }
}

TEST(WaveformBufferTest, SlicesTakeMinimumAndMaximumOfBothChannels)
{
    Media::WaveformBuffer waveform(1);
    // 256 samples over 128 slices make two per slice. Channels are interleaved, so slice 0 is
    // floats 0 to 3, and index 3 is the right channel of sample 1.
    std::vector<float> data(256 * 2, 0.0f);
    // Slice 0 covers samples 0 and 1: left -1 at sample 0, right 0.99 at sample 1.
    data[0] = -1.0f;
    data[3] = 0.99f;
    Media::AudioBlockBuffer block(data.data(), static_cast<std::uint32_t>(data.size() * 4), 3, 32, 2);
    waveform.setBlock(&block, 0);
    EXPECT_EQ(waveform.data.data[0], 0);
    // 128 + 0.99 * 128 = 254.72, cut down to 254; the left channel's -1 gives 128 - 128 = 0.
    EXPECT_EQ(waveform.data.data[1], 254);
    EXPECT_EQ(waveform.data.data[2], 128);
    EXPECT_EQ(waveform.data.data[3], 128);
}

TEST(WaveformBufferTest, EmptySlicesNullBlocksAndIndexesPastTheEnd)
{
    Media::WaveformBuffer waveform(1);
    const auto tiny = constantBlock(0.5f, 64, 2);
    waveform.setBlock(tiny.get(), 0);
    // 64 samples over 128 slices: every other slice is empty.
    EXPECT_EQ(waveform.data.data[0], 128);
    // An empty slice reads as silence, 128 in both bytes, which differs from the 0 of a block that
    // was not filled.
    EXPECT_EQ(waveform.data.data[1], 128);
    // Byte 3 is the maximum of slice 1, which does hold a sample.
    EXPECT_EQ(waveform.data.data[3], 192);
    waveform.setBlock(tiny.get(), 1);
    waveform.setBlock(tiny.get(), -1);
    EXPECT_EQ(waveform.data.data[3], 192) << "indexes outside change nothing";
    // A null block puts its second back to zeros, wiping what the earlier call wrote.
    waveform.setBlock(nullptr, 0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(waveform.data.data[i], 0) << i;
    }
}

}  // namespace


namespace {

class WaveformCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are global and two of the lambdas capture this, so TearDown must put the old
        // ones back before the fixture is destroyed.
        saved = Cache::mediaCacheHooks();
        auto& hooks = Cache::mediaCacheHooks();
        hooks.getAudioInfo = [](const std::wstring&, std::int32_t& rate, std::int64_t& count) {
            // 2500 samples at 1000 per second are 2.5 seconds, which the cache rounds up to three
            // blocks: 768 bytes.
            rate = 1000;
            count = 2500;
            return true;
        };
        hooks.readAudio = [](const std::wstring&, std::int32_t) { return constantBlock(0.5f, 1000, 1); };
        hooks.isPlaying = [this] { return playing; };
        hooks.postMainWindowCommand = [this](std::intptr_t parameter) { posted.push_back(parameter); };
    }
    void TearDown() override { Cache::mediaCacheHooks() = saved; }

    System::Singleton<Setting::SettingService> settings;
    Cache::MediaCacheHooks saved;
    bool playing = false;
    std::vector<std::intptr_t> posted;
};

TEST_F(WaveformCacheTest, BuildWhilePlayingStoresNothingOtherwiseStoresAndPostsFour)
{
    Cache::AudioCache audio;
    Cache::WaveformCache waveforms(&audio);
    playing = true;
    waveforms.build(L"a.wav");
    EXPECT_EQ(waveforms.getStore().getCount(), 0u);
    EXPECT_TRUE(posted.empty());
    playing = false;
    // The same path is built again, so this also shows that the refused build left nothing behind
    // to block a later one.
    waveforms.build(L"a.wav");
    const auto waveform = waveforms.getStore().find({L"a.wav", 0});
    ASSERT_TRUE(waveform);
    EXPECT_EQ(waveform->data.size, 768u);
    EXPECT_EQ(waveforms.getStore().getTotal(), 768u);
    EXPECT_EQ(waveform->data.data[1], 192);
    // Compares the whole list, so a second command would fail the test too.
    EXPECT_EQ(posted, std::vector<std::intptr_t>{4});
}

}  // namespace

}  // namespace waveform_cache_test
