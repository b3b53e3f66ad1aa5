#include "media/WaveformBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/AudioBuffer.h"

namespace {

std::shared_ptr<Media::AudioBlockBuffer> constantBlock(float value, std::int32_t samples, std::uint32_t channels)
{
    std::vector<float> data(static_cast<std::size_t>(samples) * channels, value);
    return std::make_shared<Media::AudioBlockBuffer>(data.data(), static_cast<std::uint32_t>(data.size() * 4), 3, 32,
                                                     channels);
}

TEST(WaveformBufferTest, MonoHalfGivesPairs128And192)
{
    Media::WaveformBuffer waveform(3);
    EXPECT_EQ(waveform.pairCount, 384);
    EXPECT_EQ(waveform.data.size, 768u) << "2.5 s of audio gives three seconds of pairs";
    const auto block = constantBlock(0.5f, 44100, 1);
    waveform.setBlock(block.get(), 1);
    for (int s = 0; s < 128; ++s) {
        EXPECT_EQ(waveform.data.data[(128 + s) * 2], 128) << s;
        EXPECT_EQ(waveform.data.data[(128 + s) * 2 + 1], 192) << s;
        EXPECT_EQ(waveform.data.data[s * 2 + 1], 0) << "other blocks stay untouched";
    }
}

TEST(WaveformBufferTest, SlicesTakeMinimumAndMaximumOfBothChannels)
{
    Media::WaveformBuffer waveform(1);
    std::vector<float> data(256 * 2, 0.0f);
    // Slice 0 covers samples 0 and 1: left -1 at sample 0, right 0.99 at sample 1.
    data[0] = -1.0f;
    data[3] = 0.99f;
    Media::AudioBlockBuffer block(data.data(), static_cast<std::uint32_t>(data.size() * 4), 3, 32, 2);
    waveform.setBlock(&block, 0);
    EXPECT_EQ(waveform.data.data[0], 0);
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
    EXPECT_EQ(waveform.data.data[1], 128);
    EXPECT_EQ(waveform.data.data[3], 192);
    waveform.setBlock(tiny.get(), 1);
    waveform.setBlock(tiny.get(), -1);
    EXPECT_EQ(waveform.data.data[3], 192) << "indexes outside change nothing";
    waveform.setBlock(nullptr, 0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(waveform.data.data[i], 0) << i;
    }
}

}  // namespace
