/*
 * Checks the levels that measureLevels reports for a block of samples against the stats effect of
 * the sox program, which has to be installed. A case's channels go two ways: writeWav puts them in
 * a file whose statistics soxLevels parses from sox's text, and blockOf copies them into an
 * AudioBuffer for measureLevels. The two results must agree within 0.05 dB. Empty blocks and
 * samples beyond full scale are compared with fixed numbers instead.
 */
#include "panel/preview/PreviewEditComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media/AudioBuffer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One channel per entry; every channel of one length.
using Channels = std::vector<std::vector<float>>;

// A 32-bit float WAV file of the channels, as sox reads it.
void writeWav(const std::filesystem::path& path, const Channels& channels, std::uint32_t rate)
{
    // There must be at least one channel, and the first one's length counts for all: a shorter
    // channel would be read past its end below.
    const auto count = static_cast<std::uint32_t>(channels.size());
    const auto frames = static_cast<std::uint32_t>(channels.front().size());
    const std::uint32_t bytes = frames * count * 4;
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36. Two channels of 1600 frames add 12800.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    // Format 3 is IEEE float; with 1 the same bits would be read as integers.
    u16(3);
    u16(static_cast<std::uint16_t>(count));
    u32(rate);
    u32(rate * count * 4);
    u16(static_cast<std::uint16_t>(count * 4));
    u16(32);
    out.write("data", 4);
    u32(bytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (const auto& channel : channels) {
            out.write(reinterpret_cast<const char*>(&channel[i]), 4);
        }
    }
}

// sox's "Pk lev dB" and "RMS lev dB" of each channel; -inf becomes -60.
struct SoxLevels {
    std::vector<double> peak;
    std::vector<double> rms;
};

// Reads the numbers after a row's name. A name that isn't in the text gives an empty list, which
// the caller's size checks catch.
std::vector<double> soxRow(const std::string& stats, const std::string& name, std::size_t channels)
{
    std::vector<double> values;
    std::istringstream lines(stats);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(name, 0) != 0) {
            continue;
        }
        std::istringstream fields(line.substr(name.size()));
        std::string field;
        while (fields >> field) {
            // -60 is the floor measureLevels gives for silence, so a silent case compares equal.
            values.push_back(field == "-inf" ? -60.0 : std::stod(field));
        }
    }
    // Stereo rows start with the overall column.
    if (channels > 1 && values.size() == channels + 1) {
        values.erase(values.begin());
    }
    return values;
}

SoxLevels soxLevels(const std::filesystem::path& wav, std::size_t channels)
{
    // stats prints to the error stream, so 2>&1 brings it into the pipe. The quotes keep names
    // with spaces, such as "-6 dBFS sine", in one argument.
    const std::string command = "sox '" + wav.string() + "' -n stats 2>&1";
    std::string text;
    // If the pipe can't be opened the text stays empty, and so do both rows.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            // Lines longer than the buffer arrive in pieces; appending joins them again.
            text += line;
        }
        pclose(pipe);
    }
    return {soxRow(text, "Pk lev dB", channels), soxRow(text, "RMS lev dB", channels)};
}

std::vector<float> sine(std::size_t n, double amplitude, double frequency)
{
    std::vector<float> samples(n);
    for (std::size_t i = 0; i < n; ++i) {
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * static_cast<double>(i) / 48000.0));
    }
    return samples;
}

Media::AudioBuffer blockOf(const Channels& channels)
{
    Media::AudioBuffer block;
    const auto n = static_cast<std::int32_t>(channels.front().size());
    block.resize(n, static_cast<std::int32_t>(channels.size()));
    for (std::size_t c = 0; c < channels.size(); ++c) {
        float* data = block.getChannelData(static_cast<std::int32_t>(c));
        for (std::int32_t i = 0; i < n; ++i) {
            data[i] = channels[c][static_cast<std::size_t>(i)];
        }
    }
    return block;
}

TEST(PreviewLevelsTest, PeakAndRmsMatchSoxOnTheSameBlocks)
{
    struct Case {
        const char* name;
        Channels channels;
    };
    std::vector<float> negative = sine(1600, 0.7, 440.0);
    for (float& v : negative) {
        // Mostly below zero: the largest magnitude, 0.7, lies on the negative side.
        v = v > 0.0f ? v * 0.1f : v;
    }
    const std::vector<Case> cases = {
        {"silence", {std::vector<float>(1600, 0.0f), std::vector<float>(1600, 0.0f)}},
        {"-6 dBFS sine", {sine(1600, 0.5, 440.0), sine(1600, 0.5, 440.0)}},
        {"left and right apart", {sine(1600, 0.25, 440.0), sine(1600, 0.8, 1000.0)}},
        {"peak on the negative side", {negative, negative}},
        {"mono", {sine(1470, 0.3, 300.0)}},
    };
    // sox clips samples beyond full scale, so those are checked without it below.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv-preview-levels";
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        const std::filesystem::path wav = folder / (std::string(c.name) + ".wav");
        writeWav(wav, c.channels, 48000);
        const SoxLevels sox = soxLevels(wav, c.channels.size());
        // Fatal checks, as the rows are indexed by channel below.
        ASSERT_EQ(sox.peak.size(), c.channels.size()) << c.name;
        ASSERT_EQ(sox.rms.size(), c.channels.size()) << c.name;
        const auto record = Component::PreviewEditComponent::measureLevels(7, blockOf(c.channels));
        EXPECT_EQ(record.frame, 7) << c.name;
        for (std::size_t channel = 0; channel < 2; ++channel) {
            // A mono block feeds both channels.
            const std::size_t source = c.channels.size() == 1 ? 0 : channel;
            // Four values a channel: peak, RMS, held peak, held RMS. The right channel's peak is
            // at 4.
            const auto level = [&record, channel](std::size_t i) { return record.levels[channel * 4 + i]; };
            EXPECT_NEAR(level(0), sox.peak[source], 0.05) << c.name << " peak " << channel;
            EXPECT_NEAR(level(1), sox.rms[source], 0.05) << c.name << " RMS " << channel;
            // A still frame's held values are its current ones.
            EXPECT_EQ(level(2), level(0)) << c.name;
            EXPECT_EQ(level(3), level(1)) << c.name;
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(PreviewLevelsTest, EmptyBlocksGiveTheFloor)
{
    Media::AudioBuffer none;
    Media::AudioBuffer empty;
    empty.resize(0, 2);
    // One block was never sized, the other has two channels without samples.
    for (const Media::AudioBuffer* block : {&none, &empty}) {
        const auto record = Component::PreviewEditComponent::measureLevels(3, *block);
        for (const float level : record.levels) {
            EXPECT_EQ(level, -60.0f);
        }
    }
    // Full scale is 0 dB; levels go above it up to 60.
    Media::AudioBuffer loud = blockOf({std::vector<float>(16, 1.0f), std::vector<float>(16, 5000.0f)});
    const auto record = Component::PreviewEditComponent::measureLevels(3, loud);
    EXPECT_FLOAT_EQ(record.levels[0], 0.0f);
    // 20 * log10(5000) is about 74 dB, so this shows the upper limit.
    EXPECT_FLOAT_EQ(record.levels[4], 60.0f);
    Media::AudioBuffer twice = blockOf({std::vector<float>(16, -2.0f)});
    // The magnitude counts: 20 * log10(2) = 6.0206, though the samples are negative.
    EXPECT_NEAR(Component::PreviewEditComponent::measureLevels(3, twice).levels[0], 6.0206f, 1e-3f);
}

}  // namespace
