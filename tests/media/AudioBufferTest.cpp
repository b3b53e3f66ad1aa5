/*
 * Checks the audio buffers that hold one float plane per channel, and their conversions from and
 * to packed sample data. Raw bytes enter through AudioBlockBuffer, are edited as planes by resize,
 * clearFrom, copyFrom and mix, and leave through toInterleavedStereo or convertTo. Planes are
 * padded for loops of eight samples, so many cases use lengths that are not multiples of eight,
 * and exact results are compared wherever the arithmetic allows. Failures are tested too:
 * unsupported input gives an empty buffer and a warning, while unsupported output and oversized
 * allocations raise.
 */
#include "media/AudioBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/CacheService.h"
#include "core/Log.h"
#include "core/LogCapture.h"
#include "MessageOf.h"

namespace {

using Media::AudioBlockBuffer;
using Media::AudioBuffer;
using Media::RawAudioBuffer;

// The left channel counts up from base and the right holds the negated values, so a mix-up of
// channels or an offset changes the numbers. A mono buffer gets the left plane alone.
AudioBuffer filled(std::int32_t samples, std::int32_t channels, float base)
{
    AudioBuffer buffer;
    buffer.resize(samples, channels);
    for (std::int32_t i = 0; i < samples; ++i) {
        buffer.getChannelData(0)[i] = base + i;
        if (channels == 2) {
            buffer.getChannelData(1)[i] = -(base + i);
        }
    }
    return buffer;
}

TEST(AudioBufferTest, ResizeRoundsPlanesAndMonoReadsLeftTwice)
{
    AudioBuffer buffer;
    buffer.resize(9, 2);
    // Nine samples of four bytes are 36 bytes; padded to two groups of eight samples they need
    // room for 64.
    EXPECT_EQ(buffer.left.size, 36u);
    EXPECT_EQ(buffer.left.capacity, 64u);
    EXPECT_EQ(buffer.right.size, 36u);
    EXPECT_NE(buffer.getChannelData(1), buffer.getChannelData(0));
    buffer.resize(9, 1);
    // Going to mono releases the right plane, and channel 1 then reads the left one, so code that
    // reads two channels needs no special case.
    EXPECT_EQ(buffer.right.data, nullptr);
    EXPECT_EQ(buffer.right.capacity, 0u);
    EXPECT_EQ(buffer.getChannelData(1), buffer.left.as<float>());
}

// The 8-lane loops read each plane up to its padded end: what a resize adds reads as zero, what
// it keeps stays, and memory past the padded end is not its business.
TEST(AudioBufferTest, ResizeZeroesTheSamplesItAddsUpToThePaddedEnd)
{
    constexpr float kOld = 7.0f;
    struct Case {
        const char* name;
        // (samples, channels) in turn; the planes of the first are filled with old values whole.
        std::vector<std::pair<std::int32_t, std::int32_t>> steps;
        // Left and right: samples kept from before, then zero up to the padded end.
        std::int32_t keptLeft, keptRight;
    };
    // In the second case samples 10 to 17 were dropped and come back, and must read 0 though the
    // memory still held 7. Growing past the planes keeps nothing, and going to stereo keeps the
    // left plane while the right one starts at zero.
    const Case cases[] = {
        {"shrink within the planes", {{20, 2}, {10, 2}}, 10, 10},
        {"shrink, then grow within the planes", {{20, 2}, {10, 2}, {18, 2}}, 10, 10},
        {"grow past the planes", {{5, 2}, {40, 2}}, 0, 0},
        {"mono to stereo", {{9, 1}, {9, 2}}, 9, 0},
        {"empty to stereo", {{0, 2}, {5, 2}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioBuffer buffer;
        buffer.resize(c.steps.front().first, c.steps.front().second);
        // Every byte the planes own, padding included, holds an old value.
        std::fill_n(buffer.left.as<float>(), buffer.left.capacity / 4, kOld);
        std::fill_n(buffer.right.as<float>(), buffer.right.capacity / 4, kOld);
        // Starts at 1 because the first step was applied before the fill.
        for (std::size_t i = 1; i < c.steps.size(); ++i) {
            buffer.resize(c.steps[i].first, c.steps[i].second);
        }
        const std::int32_t count = buffer.sampleCount;
        // Rounds up to whole groups of eight: 18 samples give 25 / 8 * 8 = 24.
        const std::int32_t padded = (count + 7) / 8 * 8;
        for (const auto& [plane, kept] : {std::pair{buffer.left.as<float>(), c.keptLeft},
                                          std::pair{buffer.right.as<float>(), c.keptRight}}) {
            ASSERT_NE(plane, nullptr);
            for (std::int32_t i = 0; i < padded; ++i) {
                ASSERT_EQ(plane[i], i < kept ? kOld : 0.0f) << "sample " << i << " of " << count;
            }
        }
    }
}

TEST(AudioBufferTest, ClearFromAndCopyFromEdges)
{
    AudioBuffer buffer = filled(8, 2, 1.0f);
    // A start at or past the end clears nothing.
    buffer.clearFrom(8);
    buffer.clearFrom(100);
    EXPECT_EQ(buffer.getChannelData(0)[7], 8.0f);
    buffer.clearFrom(6);
    EXPECT_EQ(buffer.getChannelData(0)[5], 6.0f);
    EXPECT_EQ(buffer.getChannelData(0)[6], 0.0f);
    EXPECT_EQ(buffer.getChannelData(1)[7], 0.0f);

    AudioBuffer target = filled(8, 2, 100.0f);
    const AudioBuffer source = filled(8, 2, 1.0f);
    // The arguments are the target position, the source and the source range from and to; the
    // result is the target position after the copy. An empty range, or the reversed one on the
    // next line, copies nothing and returns the start, 3.
    EXPECT_EQ(target.copyFrom(3, source, 5, 5), 3u);
    EXPECT_EQ(target.copyFrom(3, source, 6, 2), 3u);
    EXPECT_EQ(target.getChannelData(0)[3], 103.0f);
    // Seven samples asked for, five fit.
    EXPECT_EQ(target.copyFrom(3, source, 1, 8), 8u);
    EXPECT_EQ(target.getChannelData(0)[2], 102.0f);
    // Target 3 takes source 1, which is 2; target 7 takes source 5, which is -6 on the right.
    EXPECT_EQ(target.getChannelData(0)[3], 2.0f);
    EXPECT_EQ(target.getChannelData(1)[7], -6.0f);

    // A mono source gives both channels its one plane.
    AudioBuffer stereo = filled(4, 2, 0.0f);
    const AudioBuffer mono = filled(4, 1, 10.0f);
    stereo.copyFrom(0, mono, 0, 4);
    EXPECT_EQ(stereo.getChannelData(1)[2], 12.0f);

    const auto copy = source.clone();
    EXPECT_EQ(copy->sampleCount, 8);
    EXPECT_EQ(copy->channels, 2);
    // Eight floats are 32 bytes.
    EXPECT_EQ(std::memcmp(copy->getChannelData(1), source.getChannelData(1), 32), 0);
}

// The comparison is bit for bit against std::fma, which rounds once; a separate multiplication and
// addition would round twice and could differ in the last bit.
TEST(AudioBufferTest, MixIsFusedAndStopsAtTheShorterBuffer)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    AudioBuffer target;
    // Neither 1003 nor 997 is a multiple of eight, so the ends are covered as well. The last six
    // target samples lie beyond the source and must stay as they were.
    target.resize(1003, 2);
    AudioBuffer source;
    source.resize(997, 2);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 1003; ++i) {
            target.getChannelData(c)[i] = value(random);
        }
        for (int i = 0; i < 997; ++i) {
            source.getChannelData(c)[i] = value(random);
        }
    }
    // Mixing overwrites the target, so the expected values need a copy made beforehand.
    const auto before = target.clone();
    const float gainL = 0.3f;
    const float gainR = 1.7f;
    target.mix(source, gainL, gainR);
    for (int i = 0; i < 1003; ++i) {
        const float expectL = i < 997 ? std::fma(gainL, source.getChannelData(0)[i], before->getChannelData(0)[i])
                                      : before->getChannelData(0)[i];
        const float expectR = i < 997 ? std::fma(gainR, source.getChannelData(1)[i], before->getChannelData(1)[i])
                                      : before->getChannelData(1)[i];
        ASSERT_EQ(std::memcmp(&target.getChannelData(0)[i], &expectL, 4), 0) << i;
        ASSERT_EQ(std::memcmp(&target.getChannelData(1)[i], &expectR, 4), 0) << i;
    }
}

TEST(AudioBufferTest, InterleavedStereoOfMonoGivesEqualPairs)
{
    const AudioBuffer mono = filled(3, 1, 0.5f);
    const auto block = mono.toInterleavedStereo();
    // Three frames of two floats are 24 bytes, with the capacity rounded up to 32.
    EXPECT_EQ(block->size, 24u);
    EXPECT_EQ(block->capacity, 32u);
    const float* f = block->as<float>();
    EXPECT_EQ(f[0], 0.5f);
    EXPECT_EQ(f[1], 0.5f);
    // Indexes 4 and 5 are the pair of frame 2, whose mono sample is 0.5 + 2.
    EXPECT_EQ(f[4], 2.5f);
    EXPECT_EQ(f[5], 2.5f);
}

TEST(AudioBufferTest, SixteenBitOutputRoundsTiesToEvenAndSaturates)
{
    struct Case {
        float sample;
        std::int16_t expected;
    };
    // Samples are scaled by 32768, so 1.0 lands one above the range and becomes 32767. The divided
    // values are exact ties after scaling: 1.5 and 2.5 both go to 2 and 0.5 goes to 0, while 0.6
    // is no tie and goes to 1.
    const Case cases[] = {
        {1.0f, 32767},       {-1.0f, -32768},  {0.5f, 16384},      {2.0f, 32767},     {-3.0f, -32768},
        {0.5f / 32768, 0},   {1.5f / 32768, 2}, {2.5f / 32768, 2}, {-2.5f / 32768, -2}, {-0.5f / 32768, 0},
        {0.6f / 32768, 1},
    };
    // Eleven samples make one group of eight and three left over.
    const std::int32_t n = static_cast<std::int32_t>(std::size(cases));
    AudioBuffer buffer;
    buffer.resize(n, 2);
    for (std::int32_t i = 0; i < n; ++i) {
        buffer.getChannelData(0)[i] = cases[i].sample;
        buffer.getChannelData(1)[i] = -cases[i].sample;
    }
    RawAudioBuffer raw;
    // The caller describes the wanted format, with tag 1 for integer PCM and 3 for float;
    // convertTo fills in the data and the sample count.
    raw.formatTag = 1;
    raw.bitsPerSample = 16;
    raw.channels = 2;
    raw.blockAlign = 4;
    buffer.convertTo(raw);
    EXPECT_EQ(raw.sampleCount, static_cast<std::uint32_t>(n));
    EXPECT_EQ(raw.data.size, static_cast<std::uint32_t>(n) * 4);
    EXPECT_EQ(raw.data.capacity % 64, 0u);
    const std::int16_t* s = raw.data.as<std::int16_t>();
    for (std::int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(s[2 * i], cases[i].expected) << cases[i].sample;
        // The limits are not symmetric, so the right value cannot be the left one negated: sample
        // -1.0 gives -32768 on the left, but its negation gives 32767. Between the limits ties to
        // even are symmetric and plain negation holds.
        const float negated = -cases[i].sample * 32768.0f;
        const std::int16_t expectedRight = negated >= 32767.0f    ? 32767
                                           : negated <= -32768.0f ? -32768
                                                                  : static_cast<std::int16_t>(-cases[i].expected);
        EXPECT_EQ(s[2 * i + 1], expectedRight) << cases[i].sample;
    }
}

TEST(AudioBufferTest, FloatOutputsAndUnsupportedTargets)
{
    const AudioBuffer stereo = filled(5, 2, 1.0f);
    RawAudioBuffer raw;
    raw.formatTag = 3;
    raw.bitsPerSample = 32;
    raw.channels = 2;
    raw.blockAlign = 8;
    stereo.convertTo(raw);
    // Indexes 8 and 9 are the left and right samples of the fifth frame.
    EXPECT_EQ(raw.data.as<float>()[8], 5.0f);
    EXPECT_EQ(raw.data.as<float>()[9], -5.0f);

    const AudioBuffer mono = filled(5, 1, 1.0f);
    // The same target is used again, so the 40 bytes of the stereo result must shrink to 20.
    raw.channels = 1;
    raw.blockAlign = 4;
    mono.convertTo(raw);
    EXPECT_EQ(raw.data.size, 20u);
    // The plain sum of both channels: twice the mono sample.
    EXPECT_EQ(raw.data.as<float>()[4], 10.0f);

    // Mono output exists as float here, but as 16-bit PCM it must raise and name the format it
    // refused.
    raw.formatTag = 1;
    raw.bitsPerSample = 16;
    try {
        mono.convertTo(raw);
        FAIL();
    } catch (const std::exception& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("audio format not supported."), std::string::npos);
        EXPECT_NE(text.find("format = 1, bit = 16, ch = 1"), std::string::npos) << text;
    }
}

TEST(AudioBufferTest, RawBlocksBecomePlanes)
{
    {
        // 10 bytes of 16-bit stereo: two whole frames.
        const std::int16_t samples[5] = {16384, -32768, 1, -1, 99};
        // The arguments are the data, its size in bytes, the format tag, the bits and the
        // channels. At four bytes a frame, 10 / 4 leaves two frames and the stray 99 is ignored.
        AudioBlockBuffer block(samples, 10, 1, 16, 2);
        EXPECT_EQ(block.sampleCount, 2);
        EXPECT_EQ(block.channels, 2);
        EXPECT_EQ(block.getChannelData(0)[0], 0.5f);
        EXPECT_EQ(block.getChannelData(1)[0], -1.0f);
        EXPECT_EQ(block.getChannelData(0)[1], 1.0f / 32768);
    }
    {
        const std::int16_t samples[3] = {8192, -8192, 3};
        // Mono PCM is widened to two separate planes, unlike the mono float input further down,
        // which stays at one channel.
        AudioBlockBuffer block(samples, 6, 1, 16, 1);
        EXPECT_EQ(block.channels, 2);
        EXPECT_EQ(block.sampleCount, 3);
        EXPECT_EQ(block.getChannelData(1)[1], -0.25f);
        EXPECT_NE(block.getChannelData(0), block.getChannelData(1));
    }
    {
        // 24-bit mono: 0x400000 is 0.5, 0x800000 is -1, 0xFFFFFF is -1/8388608.
        const std::uint8_t bytes[] = {0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x01};
        // Three bytes a sample, lowest byte first: ten bytes hold three samples and the last byte
        // is left out.
        AudioBlockBuffer block(bytes, sizeof bytes, 1, 24, 1);
        ASSERT_EQ(block.sampleCount, 3);
        EXPECT_EQ(block.channels, 2);
        EXPECT_EQ(block.getChannelData(0)[0], 0.5f);
        EXPECT_EQ(block.getChannelData(1)[1], -1.0f);
        EXPECT_EQ(block.getChannelData(0)[2], -1.0f / 8388608);
    }
    {
        const std::uint8_t bytes[] = {0x01, 0x00, 0x00, 0x00, 0x00, 0xC0};
        AudioBlockBuffer block(bytes, sizeof bytes, 1, 24, 2);
        ASSERT_EQ(block.sampleCount, 1);
        EXPECT_EQ(block.getChannelData(0)[0], 1.0f / 8388608);
        // The bytes 00 00 C0 are 0xC00000, which is -0x400000 once the sign is extended, hence
        // -0.5.
        EXPECT_EQ(block.getChannelData(1)[0], -0.5f);
    }
    {
        const float samples[3] = {0.25f, -0.75f, 2.0f};
        AudioBlockBuffer mono(samples, 12, 3, 32, 1);
        EXPECT_EQ(mono.channels, 1);
        // Float input is not clamped, so 2.0 survives.
        EXPECT_EQ(mono.getChannelData(1)[2], 2.0f);
        // Read as stereo, the same 12 bytes hold one whole frame of eight; the third sample is
        // dropped.
        AudioBlockBuffer stereo(samples, 12, 3, 32, 2);
        EXPECT_EQ(stereo.sampleCount, 1);
        EXPECT_EQ(stereo.getChannelData(1)[0], -0.75f);
    }
    // Integer widths without a conversion do not raise: the buffer ends up empty but still stereo,
    // with a single warning logged.
    for (const std::uint32_t bits : {8u, 32u}) {
        const std::uint8_t bytes[8] = {};
        LogCapture log;
        AudioBlockBuffer block(bytes, sizeof bytes, 1, bits, 2);
        EXPECT_EQ(block.sampleCount, 0);
        EXPECT_EQ(block.channels, 2);
        const auto lines = log.texts();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "WARN|Media::AudioBlockBuffer::AudioBlockBuffer|"
                            "can not convert audio data. format=1 bit="
                                + std::to_string(bits) + " channel=2");
    }
}

// Long runs pass the eight-sample loops; each sample must still follow the plain formula.
TEST(AudioBufferTest, LongRunsFollowThePerSampleFormulas)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> value(-32768, 32767);
    // 37 frames are four groups of eight and five left over, so the grouped loop and the remainder
    // both run.
    const std::uint32_t frames = 37;
    std::vector<std::int16_t> pcm(frames * 2);
    for (auto& s : pcm) {
        s = static_cast<std::int16_t>(value(random));
    }
    AudioBlockBuffer fromPcm(pcm.data(), frames * 4, 1, 16, 2);
    std::vector<float> floats(frames * 2);
    for (std::uint32_t i = 0; i < frames * 2; ++i) {
        // The factor takes loud samples up to 1.5, which the float planes must keep and the 16-bit
        // output must clip.
        floats[i] = pcm[i] / 32768.0f * 1.5f;  // some beyond full scale
    }
    AudioBlockBuffer fromFloat(floats.data(), frames * 8, 3, 32, 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        ASSERT_EQ(fromPcm.getChannelData(0)[i], pcm[2 * i] / 32768.0f) << i;
        ASSERT_EQ(fromPcm.getChannelData(1)[i], pcm[2 * i + 1] / 32768.0f) << i;
        ASSERT_EQ(fromFloat.getChannelData(0)[i], floats[2 * i]) << i;
        ASSERT_EQ(fromFloat.getChannelData(1)[i], floats[2 * i + 1]) << i;
    }
    const auto interleaved = fromFloat.toInterleavedStereo();
    // Splitting into planes and interleaving again must give back the same bits.
    ASSERT_EQ(std::memcmp(interleaved->data, floats.data(), frames * 8), 0);
    RawAudioBuffer raw;
    raw.formatTag = 1;
    raw.bitsPerSample = 16;
    raw.channels = 2;
    raw.blockAlign = 4;
    fromFloat.convertTo(raw);
    for (std::uint32_t i = 0; i < frames * 2; ++i) {
        // Clamping comes before rounding so that the cast stays in range; nearbyint rounds ties to
        // even in the default rounding mode.
        const float scaled = std::clamp(floats[i] * 32768.0f, -32768.0f, 32767.0f);
        ASSERT_EQ(raw.data.as<std::int16_t>()[i], static_cast<std::int16_t>(std::nearbyint(scaled))) << i;
    }
    raw.formatTag = 3;
    raw.bitsPerSample = 32;
    raw.channels = 1;
    fromFloat.convertTo(raw);
    for (std::uint32_t i = 0; i < frames; ++i) {
        ASSERT_EQ(raw.data.as<float>()[i], floats[2 * i] + floats[2 * i + 1]) << i;
    }
}

TEST(AudioBufferTest, BuiltFromTheCacheHoldersAudioInputBuffer)
{
    Cache::WorkBuffer raw;
    raw.bytes.allocMemory(32);
    // The block has room for 32 bytes but only 8 are in use; the frame count follows the size, 8 /
    // 4 = 2.
    raw.bytes.size = 8;
    const std::int16_t samples[4] = {-16384, 16384, 0, 32767};
    std::memcpy(raw.bytes.data, samples, 8);
    raw.formatTag = 1;
    raw.sampleCount = 999;  // not read: the count follows from the bytes
    raw.bitsPerSample = 16;
    raw.channels = 2;
    AudioBlockBuffer block(raw);
    EXPECT_EQ(block.sampleCount, 2);
    EXPECT_EQ(block.getChannelData(0)[0], -0.5f);
    EXPECT_EQ(block.getChannelData(1)[1], 32767.0f / 32768);
}

TEST(AudioBufferTest, ByteCountsPastThirtyTwoBitsFailAsAllocationsDo)
{
    AudioBuffer buffer;
    buffer.resize(9, 2);
    // 2^30 samples are 2^32 bytes a plane.
    std::string error = TestSupport::messageOf([&] { buffer.resize(0x40000000, 2); });
    EXPECT_NE(error.find("Media::AudioBuffer::resize"), std::string::npos) << error;
    EXPECT_NE(error.find("Cannot allocate memory"), std::string::npos) << error;
    // The failed resize must leave counts and sizes as they were, so the size has to be checked
    // before anything is changed.
    EXPECT_EQ(buffer.sampleCount, 9);
    EXPECT_EQ(buffer.channels, 2);
    EXPECT_EQ(buffer.left.size, 36u);
    EXPECT_EQ(buffer.right.size, 36u);
    // Outputs of eight bytes a frame pass 32 bits at 2^29 frames; nothing is written.
    buffer.sampleCount = 0x20000000;
    error = TestSupport::messageOf([&] { buffer.toInterleavedStereo(); });
    EXPECT_NE(error.find("Media::AudioBuffer::toInterleavedStereo"), std::string::npos) << error;
    RawAudioBuffer raw;
    raw.formatTag = 3;
    raw.bitsPerSample = 32;
    raw.channels = 2;
    raw.blockAlign = 8;
    error = TestSupport::messageOf([&] { buffer.convertTo(raw); });
    EXPECT_NE(error.find("Media::AudioBuffer::convertTo"), std::string::npos) << error;
    // Still null: the conversion gave up before it attached any memory to the target.
    EXPECT_EQ(raw.data.data, nullptr);
}

}  // namespace
