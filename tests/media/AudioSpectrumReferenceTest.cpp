/*
 * Compares the FFT, the band spectra and the Fourier magnitudes of audio buffers with numbers
 * printed by a Python script. Samples go out as raw 32-bit floats to one scratch file, the script
 * is started with that path, and the numbers it prints are parsed back and compared entry by
 * entry. The scratch path does not change between buffers, so the script has to finish with one
 * buffer before the next is written. Silent and empty buffers are checked for exact zeros without
 * the script.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "media/AudioBuffer.h"
#include "media/AudioSpectrum.h"

// The spectra against tests/tools/spectrum_reference.py, numpy in float32.
namespace {

// The file name is fixed, so two test processes sharing a directory would overwrite each other's
// samples.
std::string scratchFile()
{
    const char* tmp = std::getenv("QV_TEST_TMP");
    return std::string(tmp ? tmp : "/tmp") + "/spectrum_samples.f32";
}

void writeFloats(const std::string& path, const std::vector<float>& values)
{
    // Truncating drops the tail of a longer earlier file, such as 10000 floats left behind before
    // 1600 are written.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
}

// Every number the reference prints, in order.
std::vector<double> reference(const std::string& arguments)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    const std::string command =
        "/usr/bin/python3 " + std::string(source ? source : ".") + "/tests/tools/spectrum_reference.py " + arguments;
    std::vector<double> values;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        // An empty result reaches the callers as a wrong count, and their size checks turn it into
        // a failure. A missing interpreter ends the same way, since popen starts a shell that then
        // prints no numbers.
        return values;
    }
    double v = 0.0;
    // Reading stops at the end of output or at the first word that is not a number, so stray text
    // cuts the list short.
    while (std::fscanf(pipe, "%lf", &v) == 1) {
        values.push_back(v);
    }
    pclose(pipe);
    return values;
}

// Writes the buffer's planes for the reference.
std::string planar(const Media::AudioBuffer& buffer)
{
    std::vector<float> values;
    for (int c = 0; c < buffer.channels; ++c) {
        const float* plane = buffer.getChannelData(c);
        // Channels follow one another whole and are not interleaved; for the spectra the script is
        // given the channel count as an argument to split them.
        values.insert(values.end(), plane, plane + buffer.sampleCount);
    }
    const std::string path = scratchFile();
    writeFloats(path, values);
    return path;
}

Media::AudioBuffer makeBuffer(std::int32_t samples, std::int32_t channels, std::uint32_t seed)
{
    Media::AudioBuffer buffer;
    buffer.resize(samples, channels);
    // The generator runs on from one channel into the next, so their noise differs, while a given
    // seed gives the same samples on each run.
    std::uint32_t state = seed;
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < samples; ++i) {
            state = state * 1664525u + 1013904223u;
            // Dropping 8 of 32 bits leaves a number below 2^24, so the noise lies from -0.5 up to
            // but not including 0.5.
            const double noise = static_cast<double>(state >> 8) / double(1u << 24) - 0.5;
            // The first sine is twice as fast in channel 1 as in channel 0. Amplitudes add up to
            // at most 0.4 + 0.2 + 0.025 = 0.625.
            buffer.getChannelData(c)[i] =
                static_cast<float>(0.4 * std::sin(0.031 * i * (c + 1)) + 0.2 * std::sin(0.9 * i) + 0.05 * noise);
        }
    }
    return buffer;
}

void expectClose(const std::vector<float>& actual, const std::vector<double>& expected, const std::string& what)
{
    // A fatal assertion leaves just this helper and not the calling test; here it keeps the loop
    // from indexing past a short list.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // The bound is 0.001 up to a magnitude of 10 and relative above it: an expected 5000
        // allows 0.5.
        const double tolerance = std::max(1e-3, std::abs(expected[i]) * 1e-4);
        ASSERT_NEAR(actual[i], expected[i], tolerance) << what << ", entry " << i;
    }
}

}  // namespace

TEST(AudioSpectrumReferenceTest, TheTransformIsTheConjugatedDft)
{
    std::vector<float> re(2048);
    std::uint32_t state = 7;
    for (float& x : re) {
        state = state * 1664525u + 1013904223u;
        x = static_cast<float>(state >> 8) / float(1u << 24) - 0.5f;
    }
    const std::string path = scratchFile();
    // The input has to be saved before the transform, which overwrites re with the real parts.
    writeFloats(path, re);
    const std::vector<double> expected = reference("fft " + path);
    std::vector<float> im(2048, 123.0f);  // cleared by the transform
    Media::fft(re, im);
    // The script prints real and imaginary parts in turn, so 2048 bins make 4096 numbers and bin k
    // sits at 2k and 2k + 1.
    ASSERT_EQ(expected.size(), 4096u);
    for (std::size_t k = 0; k < 2048; ++k) {
        // Float rounding grows with the sums; bins run to about 25 here.
        ASSERT_NEAR(re[k], expected[2 * k], 2e-4) << "bin " << k;
        ASSERT_NEAR(im[k], expected[2 * k + 1], 2e-4) << "bin " << k;
    }
}

TEST(AudioSpectrumReferenceTest, SpectraMatchTheReference)
{
    const struct {
        const char* name;
        std::int32_t samples;
        std::int32_t channels;
    } buffers[] = {
        {"empty", 0, 2},
        {"1,000 samples wrap", 1000, 2},
        {"mono, analysed twice", 1600, 1},
        {"three windows", 5000, 2},
    };
    // Both sides of 512 and every final smoothing width (none, 3 taps, triangles of 1 to 8).
    const std::int32_t bandCounts[] = {1, 15, 16, 127, 128, 256, 257, 384, 512, 513, 640, 768, 896, 1024, 2000};
    for (const auto& b : buffers) {
        const Media::AudioBuffer buffer = makeBuffer(b.samples, b.channels, 11u + static_cast<std::uint32_t>(b.samples));
        const std::string path = planar(buffer);
        const std::string channels = std::to_string(b.channels);
        for (const std::int32_t bands : bandCounts) {
            const std::vector<double> expected =
                reference("spectrum " + path + " " + channels + " " + std::to_string(bands));
            // Requests above 1024 are capped, so 2000 bands must yield 1024 entries.
            ASSERT_EQ(expected.size(), static_cast<std::size_t>(std::min(bands, 1024))) << b.name << " " << bands;
            expectClose(buffer.getSpectrum(bands), expected, std::string(b.name) + ", " + std::to_string(bands) + " bands");
        }
        expectClose(buffer.getFourier(), reference("fourier " + path + " " + channels), std::string(b.name) + ", fourier");
    }
    std::remove(scratchFile().c_str());
}

TEST(AudioSpectrumReferenceTest, SilenceAndEmptyBuffersGiveZeroBands)
{
    Media::AudioBuffer silent;
    silent.resize(3000, 2);
    for (int c = 0; c < 2; ++c) {
        std::fill_n(silent.getChannelData(c), 3000, 0.0f);
    }
    for (const std::int32_t bands : {1, 16, 513, 1024}) {
        for (const float v : silent.getSpectrum(bands)) {
            EXPECT_EQ(v, 0.0f) << bands;
        }
    }
    const Media::AudioBuffer empty;
    EXPECT_EQ(empty.getSpectrum(64), std::vector<float>(64, 0.0f));
    EXPECT_EQ(empty.getFourier(), std::vector<float>(1024, 0.0f));
}
