/*
 * Checks audio spectra without outside tools, taking a directly summed DFT in double precision as
 * the expected result. Buffers are filled from a function of sample index and channel, then asked
 * for Fourier magnitudes or band spectra. Further tests cover silent and empty input, the limits
 * on the band count and the place where a pure tone shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "media/AudioBuffer.h"

namespace {

// The wave is a plain function pointer, so a lambda passed here cannot capture anything.
Media::AudioBuffer makeBuffer(std::int32_t samples, std::int32_t channels, double (*wave)(int, int))
{
    Media::AudioBuffer buffer;
    buffer.resize(samples, channels);
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < samples; ++i) {
            buffer.getChannelData(c)[i] = static_cast<float>(wave(i, c));
        }
    }
    return buffer;
}

double tones(int i, int c)
{
    return 0.3 * std::sin(0.05 * i + c) + 0.2 * std::cos(0.71 * i) + (i % 7 == 0 ? 0.1 : 0.0);
}

// The magnitudes of a plain DFT of the last 2048-sample window of the mono sum,
// the window wrapping around the buffer, in double precision.
std::vector<double> referenceFourier(const Media::AudioBuffer& buffer)
{
    const int n = buffer.sampleCount;
    int last = 0;
    // The comparison is strict, so exactly 2048 samples stay one window. With 5000 samples last
    // goes 0, 2048, 4096; that window takes the final 904 samples and then restarts at sample 0.
    while (last + 2048 < n) {
        last += 2048;
    }
    std::vector<double> mono(2048);
    for (int k = 0; k < 2048; ++k) {
        const int i = (last + k) % n;
        // The channels are added without halving, so tones, bounded by 0.6, can sum to 1.2.
        // One-channel buffers pass here too and need channel 1 to be readable.
        mono[static_cast<std::size_t>(k)] = double(buffer.getChannelData(0)[i]) + buffer.getChannelData(1)[i];
    }
    std::vector<double> result(1024);
    for (int k = 0; k < 1024; ++k) {
        std::complex<double> sum = 0.0;
        // Summing directly costs 1024 times 2048, about two million terms a call, but shares no
        // code with the transform under test.
        for (int j = 0; j < 2048; ++j) {
            sum += mono[static_cast<std::size_t>(j)] * std::polar(1.0, -2.0 * M_PI * k * j / 2048.0);
        }
        // Magnitudes are scaled by 48 and capped at 32767, which a raw sum of about 683 already
        // reaches.
        result[static_cast<std::size_t>(k)] = std::min(std::abs(sum) * 48.0, 32767.0);
    }
    return result;
}

TEST(AudioSpectrumTest, FourierIsTheLastWindowsMagnitudes)
{
    // 1000 samples wrap inside one window; 5000 make three windows, the last wrapping.
    for (const std::int32_t samples : {1000, 2048, 5000}) {
        for (const std::int32_t channels : {1, 2}) {
            const Media::AudioBuffer buffer = makeBuffer(samples, channels, &tones);
            const std::vector<float> fourier = buffer.getFourier();
            const std::vector<double> expected = referenceFourier(buffer);
            ASSERT_EQ(fourier.size(), 1024u);
            for (std::size_t k = 0; k < 1024; ++k) {
                // The fixed half covers bins near zero; at the cap the allowance grows to about
                // 3.8.
                ASSERT_NEAR(fourier[k], expected[k], 0.5 + expected[k] * 1e-4)
                    << samples << " samples, " << channels << " channels, bin " << k;
            }
        }
    }
}

TEST(AudioSpectrumTest, EmptyAndSilentBuffersGiveZeros)
{
    const Media::AudioBuffer empty;
    const Media::AudioBuffer silent = makeBuffer(3000, 2, [](int, int) { return 0.0; });
    for (const Media::AudioBuffer* buffer : {&empty, &silent}) {
        for (const std::int32_t bands : {1, 5, 100, 512, 700, 1024}) {
            const std::vector<float> spectrum = buffer->getSpectrum(bands);
            ASSERT_EQ(spectrum.size(), static_cast<std::size_t>(bands));
            for (const float v : spectrum) {
                EXPECT_EQ(v, 0.0f) << bands;
            }
        }
        const std::vector<float> fourier = buffer->getFourier();
        ASSERT_EQ(fourier.size(), 1024u);
        EXPECT_EQ(*std::max_element(fourier.begin(), fourier.end()), 0.0f);
    }
}

TEST(AudioSpectrumTest, BandCountsAndWhereAToneLands)
{
    // A tone at bin 64 of the transform: low bands stay quiet, the spectrum shows a peak.
    const Media::AudioBuffer buffer =
        makeBuffer(4096, 2, [](int i, int) { return 0.5 * std::sin(2.0 * M_PI * 64.0 * i / 2048.0); });
    EXPECT_EQ(buffer.getSpectrum(2000).size(), 1024u);
    EXPECT_EQ(buffer.getSpectrum(0).size(), 0u);
    const std::vector<float> spectrum = buffer.getSpectrum(512);
    const auto peak = std::max_element(spectrum.begin(), spectrum.end());
    EXPECT_GT(*peak, 1000.0f);
    EXPECT_EQ(spectrum.front(), 0.0f);
    EXPECT_EQ(spectrum.back(), 0.0f);
    // The peak's band covers bin 64: band edges grow from 2 to 1024.
    EXPECT_GT(peak - spectrum.begin(), 100);
    EXPECT_LT(peak - spectrum.begin(), 500);
    const std::vector<float> one = buffer.getSpectrum(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_LE(one[0], *peak);
}

}  // namespace
