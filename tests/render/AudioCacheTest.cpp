/*
 * Checks the resampling of block-wise audio by comparing it with a slower calculation in double
 * precision. A synthetic source hands out blocks of one second on request and null outside its
 * length; the read start is computed first and then passed to the resampler with that source. The
 * reference works from absolute sample indexes instead, so errors at block borders show up as
 * differences. Further tests pin the start formulas, the silence after missing audio, and the
 * hashes used for cache keys.
 */
#include "render/AudioCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "media/AudioBuffer.h"
#include "render/MediaCacheKey.h"

namespace {

using Cache::AudioCache;
using Cache::AudioPosition;
using Cache::computeAudioReadStart;

// Samples that differ everywhere, so a wrong index shows.
float sourceSample(std::int64_t index, int channel)
{
    // The phase shift of 0.7 for each channel makes swapped channels visible, and the factor 0.8
    // keeps the values inside -1 to 1.
    return static_cast<float>(std::sin(0.013 * static_cast<double>(index) + channel * 0.7) * 0.8);
}

// Builds one second of interleaved sound. Sample i of block b is absolute sample b * rate + i, so
// the wave runs on without a jump from block to block.
std::shared_ptr<Media::AudioBlockBuffer> makeBlock(std::int64_t block, std::int32_t rate, std::int32_t channels)
{
    std::vector<float> interleaved(static_cast<std::size_t>(rate) * channels);
    for (std::int32_t i = 0; i < rate; ++i) {
        for (std::int32_t c = 0; c < channels; ++c) {
            interleaved[static_cast<std::size_t>(i) * channels + c] = sourceSample(block * rate + i, c);
        }
    }
    return std::make_shared<Media::AudioBlockBuffer>(interleaved.data(),
                                                     static_cast<std::uint32_t>(interleaved.size() * 4), 3, 32,
                                                     static_cast<std::uint32_t>(channels));
}

// The blocks of a source of `blocks` seconds; later ones are missing.
struct Source {
    std::int32_t rate;
    std::int32_t channels;
    std::int64_t blocks;
    // Blocks already built, so that a repeated request gets the same buffer again.
    std::map<std::int64_t, std::shared_ptr<Media::AudioBlockBuffer>> made;

    // The returned function keeps a pointer to this Source, which must therefore outlive it and
    // stay where it is.
    AudioCache::BlockSource reader()
    {
        return [this](std::int64_t b) -> std::shared_ptr<Media::AudioBlockBuffer> {
            // Null is how the source reports a missing block, both before the start and past the
            // end.
            if (b < 0 || b >= blocks) {
                return nullptr;
            }
            // Indexing the map inserts a null entry for a new block, which the next step fills
            // through the reference.
            auto& block = made[b];
            if (!block) {
                block = makeBlock(b, rate, channels);
            }
            return block;
        };
    }
    // Absolute sample, or nothing past the end.
    bool sample(std::int64_t index, int channel, double& value) const
    {
        if (index < 0 || index >= blocks * rate) {
            return false;
        }
        // A mono source answers for either channel with channel 0, so both output channels are
        // expected to be equal.
        value = sourceSample(index, channels == 1 ? 0 : channel);
        return true;
    }
};

// The read formulas in double precision, sample by sample from absolute indexes.
std::vector<double> reference(const Source& source, AudioPosition position, std::int32_t count, double offset,
                              double speed, int channel)
{
    const std::int64_t s = source.rate;
    const std::int64_t t = position.rate;
    // The source samples consumed for each second of output, without sign: 44100 at speed 1.5
    // gives 66150. A negative speed matters only at the end, where the result is reversed.
    const std::int64_t g = speed != 1.0 ? std::llabs(std::llround(s * speed)) : s;
    // The position is held in units of 1 / t source samples, which keeps it an exact integer. The
    // division further down splits it into a whole sample and a remainder.
    std::int64_t a = g * position.sample;
    if (offset != 0.0) {
        a += std::llround(double(t) * double(s) * offset);
        // A start moved before the source reads from sample 0. An offset of -1 second at output
        // sample 100 gives 44100 * 100 - 48000 * 44100, which is negative.
        if (a < 1) {
            a = 0;
        }
    }
    std::int64_t index = a / t;
    const std::int64_t remainder = a % t;
    // Starts as zeros, so whatever is not written below is the expected silence.
    std::vector<double> out(static_cast<std::size_t>(count), 0.0);
    std::int32_t written = 0;
    if (g == t) {
        for (; written < count; ++written) {
            double v;
            if (!source.sample(index + written, channel, v)) {
                break;
            }
            out[written] = v;
        }
    } else if (g < t) {
        // p / t is the weight of the earlier sample. At output sample 12345 from 44100 to 48000
        // the index is 11341 and the remainder 46500, so p = 1500 and the earlier sample counts
        // for 1500 / 48000, about 0.03.
        std::int64_t p = t - remainder;
        for (; written < count; ++written) {
            double previous;
            double next;
            // Interpolation needs both neighbours, so output stops when the later one is missing,
            // even if the earlier one exists.
            if (!source.sample(index, channel, previous) || !source.sample(index + 1, channel, next)) {
                break;
            }
            out[written] = (previous - next) * double(p) / double(t) + next;
            p -= g;
            // As g is below t, one step passes at most one source sample, and a single correction
            // keeps p between 1 and t. From 1500, subtracting 44100 and adding 48000 gives 5400 at
            // the next index.
            if (p <= 0) {
                p += t;
                ++index;
            }
        }
    } else {
        // For downsampling, each source sample is t units wide and each output sample averages g
        // units. Available is what is left of the current source sample, and it carries over to
        // the next output.
        std::int64_t available = t - remainder;
        bool missing = false;
        for (; written < count && !missing; ++written) {
            double sum = 0.0;
            std::int64_t need = g;
            while (need > 0) {
                double v;
                if (!source.sample(index, channel, v)) {
                    missing = true;
                    break;
                }
                // From 48000 to 44100 with no remainder, the first output takes all 44100 units of
                // one sample and 3900 of the next, leaving 40200 for the following output.
                const std::int64_t take = std::min(available, need);
                sum += v * double(take);
                need -= take;
                available -= take;
                if (available == 0) {
                    available = t;
                    ++index;
                }
            }
            // An average that ran out of source is dropped whole, not written from the part
            // already summed.
            if (missing) {
                break;
            }
            out[written] = sum / double(g);
        }
    }
    if (speed < 0.0) {
        // Only the written part is turned round, so the silence stays at the end.
        std::reverse(out.begin(), out.begin() + written);
    }
    return out;
}

struct ReadCase {
    const char* label;
    std::int32_t sourceRate;
    std::int32_t channels;
    std::int64_t blocks;
    AudioPosition position;
    std::int32_t count;
    double offset;
    double speed;
};

TEST(AudioCacheResampleTest, MatchesTheDoublePrecisionReference)
{
    // The cases cover the three ways of reading (equal, up, down), each also reversed, across
    // block ends and into missing blocks. In the equal-rate missing case, 95000 + 3000 passes the
    // source's 96000 samples, so 1000 are written and 2000 stay silent.
    const ReadCase cases[] = {
        {"equal rates", 48000, 2, 3, {1000, 48000}, 1601, 0.0, 1.0},
        {"equal rates across a block end", 48000, 2, 3, {47500, 48000}, 1601, 0.0, 1.0},
        {"upsampling 44.1k to 48k", 44100, 2, 3, {12345, 48000}, 1601, 0.0, 1.0},
        {"upsampling across a block end", 44100, 2, 3, {47900, 48000}, 1601, 0.0, 1.0},
        {"downsampling 48k to 44.1k", 48000, 2, 3, {4410, 44100}, 1470, 0.0, 1.0},
        {"speed 1.5", 44100, 2, 4, {48000, 48000}, 1601, 0.0, 1.5},
        {"speed 0.5", 44100, 2, 3, {3000, 48000}, 1601, 0.0, 0.5},
        {"offset forward", 44100, 2, 3, {100, 48000}, 1601, 0.25, 1.0},
        {"offset before the start", 44100, 2, 3, {100, 48000}, 800, -1.0, 1.0},
        {"speed -1", 44100, 2, 3, {20000, 48000}, 1601, 0.0, -1.0},
        {"mono block", 22050, 1, 3, {5000, 48000}, 1601, 0.0, 1.0},
        {"mono block at equal rates across a block end", 48000, 1, 3, {47000, 48000}, 1601, 0.0, 1.0},
        {"mono block at equal rates reversed", 48000, 1, 3, {47000, 48000}, 1601, 0.0, -1.0},
        {"speed 1.5 reversed across a block end", 44100, 2, 4, {30000, 48000}, 1601, 0.0, -1.5},
        {"missing next block at equal rates reversed", 48000, 2, 2, {95000, 48000}, 3000, 0.0, -1.0},
        {"missing block downsampling reversed", 48000, 2, 1, {44000, 44100}, 2000, 0.0, -1.0},
        {"missing next block", 44100, 2, 2, {95000, 48000}, 3000, 0.0, 1.0},
        {"missing next block reversed", 44100, 2, 2, {95000, 48000}, 3000, 0.0, -1.0},
        {"missing block downsampling", 48000, 2, 1, {44000, 44100}, 2000, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        Source source{c.sourceRate, c.channels, c.blocks, {}};
        Media::AudioBuffer output;
        const auto start = computeAudioReadStart(c.sourceRate, c.position, c.offset, c.speed);
        AudioCache::resample(output, c.count, start, c.position.rate, c.sourceRate, source.reader());
        // The output has its full length and two channels even when source blocks are missing or
        // mono. Both are asserted before the loops index the data.
        ASSERT_EQ(output.sampleCount, c.count) << c.label;
        ASSERT_EQ(output.channels, 2) << c.label;
        for (int channel = 0; channel < 2; ++channel) {
            const auto expected = reference(source, c.position, c.count, c.offset, c.speed, channel);
            const float* got = output.getChannelData(channel);
            int mismatches = 0;
            for (std::int32_t i = 0; i < c.count; ++i) {
                // The tolerance allows for float rounding. The counter rises only for values
                // outside it, so at most three failures are printed for each channel.
                if (std::abs(got[i] - expected[i]) > 1e-5 && mismatches++ < 3) {
                    ADD_FAILURE() << c.label << " channel " << channel << " sample " << i << ": " << got[i]
                                  << " expected " << expected[i];
                }
            }
        }
    }
}

TEST(AudioCacheResampleTest, MissingNextBlockKeepsWrittenPartReversedThenSilence)
{
    // Two blocks of 100 samples at 100 Hz; a read of 50 from sample 180 writes 20.
    Source source{100, 2, 2, {}};
    Media::AudioBuffer output;
    // Output sample 180 at equal rates is sample 80 of block 1, with 20 left before the source
    // ends at 200.
    const auto start = computeAudioReadStart(100, {180, 100}, 0.0, -1.0);
    AudioCache::resample(output, 50, start, 100, 100, source.reader());
    const float* left = output.getChannelData(0);
    // The 20 samples read, 180 to 199, come out backwards from index 0; the silence is not
    // reversed to the front.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FLOAT_EQ(left[i], sourceSample(199 - i, 0)) << i;
    }
    for (int i = 20; i < 50; ++i) {
        EXPECT_EQ(left[i], 0.0f) << i;
    }
}

TEST(AudioCacheResampleTest, ReadStartFollowsTheFormulas)
{
    // 44.1k at speed 1 for a 48k target at sample 48000: a = 44100 x 48000.
    auto start = computeAudioReadStart(44100, {48000, 48000}, 0.0, 1.0);
    EXPECT_EQ(start.effectiveRate, 44100);
    EXPECT_EQ(start.block, 1);
    EXPECT_EQ(start.sampleInBlock, 0);
    EXPECT_EQ(start.remainder, 0);
    EXPECT_FALSE(start.reverse);
    // Speed -1 reads the same place as 1.
    start = computeAudioReadStart(44100, {48001, 48000}, 0.0, -1.0);
    EXPECT_EQ(start.effectiveRate, 44100);
    EXPECT_EQ(start.sampleInBlock, 0);
    // 44100 * 48001 divided by 48000 is 44100 with remainder 44100, so the read has not yet
    // reached the next source sample.
    EXPECT_EQ(start.remainder, 44100);
    EXPECT_TRUE(start.reverse);
    // Speed 1.5: g = 66150.
    start = computeAudioReadStart(44100, {100, 48000}, 0.0, 1.5);
    EXPECT_EQ(start.effectiveRate, 66150);
    // Integer division: 6615000 / 48000 gives 137, and the fraction goes to the remainder.
    EXPECT_EQ(start.sampleInBlock, 66150 * 100 / 48000);
    // An offset that lands before the start reads from 0.
    start = computeAudioReadStart(44100, {10, 48000}, -1.0, 1.0);
    EXPECT_EQ(start.block, 0);
    EXPECT_EQ(start.sampleInBlock, 0);
    EXPECT_EQ(start.remainder, 0);
    // Half a second of offset moves 22050 source samples.
    start = computeAudioReadStart(44100, {0, 48000}, 0.5, 1.0);
    EXPECT_EQ(start.sampleInBlock, 22050);
}

TEST(MediaCacheKeyTest, Fnv1aMatchesPublishedVectors)
{
    struct Vector {
        const char* text;
        std::uint64_t hash;
    };
    const Vector vectors[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(Cache::fnv1a64(v.text, std::strlen(v.text)), v.hash) << v.text;
    }
    // "a" as a UTF-16 unit is 'a', 0.
    const char wide[] = {'a', '\0'};
    // The length 2 is passed explicitly because the second byte is zero and must be hashed too.
    // The name hash works on two-byte units, whatever the size of wchar_t.
    EXPECT_EQ(Cache::hashName(L"a"), Cache::fnv1a64(wide, 2));
    // The index part: eight bytes, least significant first, sign extended.
    const std::uint8_t minusOne[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    // The key's hash is the name's hash XORed with the hash of the index bytes, cut to the width
    // of size_t.
    EXPECT_EQ(Cache::MediaCacheKeyHash()({L"", -1}),
              static_cast<std::size_t>(Cache::fnv1a64(minusOne, 8) ^ 0xcbf29ce484222325ull));
    EXPECT_NE(Cache::MediaCacheKeyHash()({L"x", 1}), Cache::MediaCacheKeyHash()({L"x", 2}));
}

}  // namespace
