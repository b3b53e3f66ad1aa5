#include "plugin/WaveFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FileText.h"
#include "MessageOf.h"
#include "core/CacheService.h"
#include "media/AudioBuffer.h"

namespace wave_file_reader_test {

namespace {

std::filesystem::path folder()
{
    const auto path = std::filesystem::path(std::getenv("QV_TEST_TMP")) / "wav";
    std::filesystem::create_directories(path);
    return path;
}

void run(const std::string& command)
{
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Two different tones, so that swapped channels show.
const char* kStereoSource = "-f lavfi -i \"aevalsrc=0.6*sin(440*2*PI*t)|0.4*sin(330*2*PI*t):s=44100:d=2.5\"";
const char* kMonoSource = "-f lavfi -i \"aevalsrc=0.7*sin(523*2*PI*t):s=22050:d=1.5\"";

std::string makeWav(const char* name, const char* source, const char* options)
{
    const std::string path = (folder() / name).string();
    run(std::string("ffmpeg -nostdin -v error -y ") + source + " " + options + " " + path);
    return path;
}

// ffmpeg's own decoding of the file: interleaved samples as floats.
std::vector<float> ffmpegSamples(const std::string& path, bool asFloat)
{
    const std::string raw = path + (asFloat ? ".f32" : ".s16");
    run("ffmpeg -nostdin -v error -y -i " + path + (asFloat ? " -f f32le " : " -f s16le ") + raw);
    const std::string bytes = TestSupport::readText(raw);
    std::vector<float> samples;
    if (asFloat) {
        samples.resize(bytes.size() / 4);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    } else {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            std::int16_t value = 0;
            std::memcpy(&value, bytes.data() + i, 2);
            samples.push_back(static_cast<float>(value) / 32768.0f);
        }
    }
    return samples;
}

// Sample i of channel c of the whole stream from the blocks read, interleaved like the reference.
void expectBlockEquals(const Media::AudioBuffer& block, std::int32_t index, std::int32_t rate, std::int32_t channels,
                       const std::vector<float>& reference, float tolerance)
{
    ASSERT_EQ(block.sampleCount, rate);
    const std::size_t frames = reference.size() / std::size_t(channels);
    int mismatches = 0;
    for (std::int32_t i = 0; i < rate; ++i) {
        const std::size_t frame = std::size_t(index) * std::size_t(rate) + std::size_t(i);
        for (std::int32_t c = 0; c < 2; ++c) {
            const float expected = frame < frames ? reference[frame * channels + (channels == 2 ? c : 0)] : 0.0f;
            const float actual = block.getChannelData(c)[i];
            if (std::fabs(actual - expected) > tolerance && ++mismatches < 5) {
                ADD_FAILURE() << "block " << index << " sample " << i << " channel " << c << ": " << actual
                              << " != " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "block " << index;
}

std::shared_ptr<Plugin::InputFile> open(const std::string& path)
{
    Plugin::WaveFileReader reader;
    return reader.createInputFile(std::filesystem::path(path).wstring(), 0);
}

// Files ffmpeg writes: 24-bit and float come as the extensible format with a PCM or float sub-format.
TEST(WaveFileReaderTest, ReadsPcmAndFloatAsFfmpegDecodesThem)
{
    Cache::CacheService buffers;
    const struct {
        const char* name;
        const char* source;
        const char* options;
        std::int32_t tag;
        std::int32_t bits;
        std::int32_t channels;
        std::int32_t rate;
        std::int64_t samples;
        bool asFloat;
    } cases[] = {
        {"s16.wav", kStereoSource, "-c:a pcm_s16le", 1, 16, 2, 44100, 110250, false},
        {"s16-mono.wav", kMonoSource, "-c:a pcm_s16le", 1, 16, 1, 22050, 33075, false},
        {"s24-mono.wav", kMonoSource, "-c:a pcm_s24le", 1, 24, 1, 22050, 33075, true},
        {"s24.wav", kStereoSource, "-c:a pcm_s24le", 1, 24, 2, 44100, 110250, true},
        {"f32.wav", kStereoSource, "-c:a pcm_f32le", 3, 32, 2, 44100, 110250, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = makeWav(c.name, c.source, c.options);
        const auto file = open(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->flags, Plugin::InputFile::HasAudio);
        EXPECT_EQ(file->audioFormatTag, c.tag);
        EXPECT_EQ(file->bitsPerSample, c.bits);
        EXPECT_EQ(file->channelCount, c.channels);
        EXPECT_EQ(file->sampleRate, c.rate);
        EXPECT_EQ(file->audioSampleCount, c.samples);
        const auto reference = ffmpegSamples(path, c.asFloat);
        // Block 3 reads past the end: silence after the last sample, and nothing at all for block 5.
        for (std::int32_t block : {0, 1, 2, 3, 5}) {
            expectBlockEquals(*file->readAudio(block), block, c.rate, c.channels, reference, 0.0f);
        }
    }
}

TEST(WaveFileReaderTest, MsAdpcmDecodesAsFfmpegAndWithinSoxsDecoder)
{
    Cache::CacheService buffers;
    const std::string path = makeWav("adpcm.wav", kStereoSource, "-c:a adpcm_ms");
    const auto file = open(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->audioFormatTag, 1);
    EXPECT_EQ(file->bitsPerSample, 16);
    EXPECT_EQ(file->channelCount, 2);
    const auto reference = ffmpegSamples(path, false);
    run("sox " + path + " -t s16 -e signed " + path + ".sox");
    const std::string soxBytes = TestSupport::readText(path + ".sox");
    std::vector<float> sox(soxBytes.size() / 2);
    for (std::size_t i = 0; i < sox.size(); ++i) {
        std::int16_t value = 0;
        std::memcpy(&value, soxBytes.data() + 2 * i, 2);
        sox[i] = static_cast<float>(value) / 32768.0f;
    }
    ASSERT_GT(sox.size(), 200000u);
    // 0, 1, 2 continue the decoder; 1 again and 0 after 2 restart it, inside a compressed block.
    for (std::int32_t block : {0, 1, 2, 1, 0, 2, 3}) {
        const auto audio = file->readAudio(block);
        expectBlockEquals(*audio, block, 44100, 2, reference, 0.0f);
        expectBlockEquals(*audio, block, 44100, 2, sox, 128.0f / 32768.0f);
    }
}

std::string patched(const std::string& bytes, std::size_t at, const std::string& with)
{
    std::string copy = bytes;
    copy.replace(at, with.size(), with);
    return copy;
}

std::string le32(std::uint32_t value)
{
    return {char(value & 0xFF), char(value >> 8 & 0xFF), char(value >> 16 & 0xFF), char(value >> 24 & 0xFF)};
}

// The header fields of a file ffmpeg or sox wrote: the "fmt " record starts at 20.
constexpr std::size_t kByteRateAt = 28;
constexpr std::size_t kSamplesPerBlockAt = 38;

std::size_t factCountAt(const std::string& bytes)
{
    const std::size_t fact = bytes.find("fact");
    return fact == std::string::npos ? fact : fact + 8;
}

// Compressed sound: its length and the places of its blocks come from the blocks
// and the samples each holds, whatever byte rate the header states. ffmpeg pads
// the last block and counts it whole; sox counts only what it synthesised.
TEST(WaveFileReaderTest, AdpcmLengthsAndBlocksComeFromTheBlocksNotTheByteRate)
{
    Cache::CacheService buffers;
    const auto ffmpegMade = [](const std::string& codec, int rate) {
        return makeWav((codec + "-" + std::to_string(rate) + ".wav").c_str(),
                       ("-f lavfi -i \"aevalsrc=0.6*sin(440*2*PI*t)|0.4*sin(330*2*PI*t):s=" + std::to_string(rate)
                        + ":d=2.5\"").c_str(),
                       ("-c:a " + codec).c_str());
    };
    const auto soxMade = [](const std::string& encoding, int rate, int channels) {
        const std::string path = (folder() / ("sox-" + encoding + "-" + std::to_string(rate) + ".wav")).string();
        run("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -e " + encoding + " " + path
            + " synth 2.5 sine 440 sine 330");
        return path;
    };
    const std::string ms8k = TestSupport::readText(ffmpegMade("adpcm_ms", 8000));
    const auto handMade = [&ms8k](const char* name, std::size_t at, const std::string& with) {
        const auto path = folder() / name;
        TestSupport::writeText(path, patched(ms8k, at, with));
        return path.string();
    };
    const struct {
        std::string path;
        std::int32_t rate;
        std::int32_t channels;
        std::int64_t samples;  // 0: as many as ffmpeg decodes
        std::string reference;  // the file ffmpeg decodes for the samples; empty: the file itself
    } cases[] = {
        {ffmpegMade("adpcm_ms", 8000), 8000, 2, 0, ""},
        {ffmpegMade("adpcm_ms", 22050), 22050, 2, 0, ""},
        {ffmpegMade("adpcm_ms", 48000), 48000, 2, 0, ""},
        {ffmpegMade("adpcm_ima_wav", 8000), 8000, 2, 0, ""},
        {ffmpegMade("adpcm_ima_wav", 22050), 22050, 2, 0, ""},
        {ffmpegMade("adpcm_ima_wav", 48000), 48000, 2, 0, ""},
        {soxMade("ms-adpcm", 22050, 2), 22050, 2, 55125, ""},
        {soxMade("ima-adpcm", 8000, 1), 8000, 1, 20000, ""},
        // The byte rate as no writer means it: one byte a second, odd, none.
        {handMade("rate-1.wav", kByteRateAt, le32(1)), 8000, 2, 0, (folder() / "adpcm_ms-8000.wav").string()},
        {handMade("rate-odd.wav", kByteRateAt, le32(4001)), 8000, 2, 0, (folder() / "adpcm_ms-8000.wav").string()},
        {handMade("rate-0.wav", kByteRateAt, le32(0)), 8000, 2, 0, (folder() / "adpcm_ms-8000.wav").string()},
        // No count stated: every block is sound. A count short of the blocks ends the sound there.
        {handMade("no-fact.wav", factCountAt(ms8k) - 8, "xact"), 8000, 2, 0, (folder() / "adpcm_ms-8000.wav").string()},
        {handMade("short-fact.wav", factCountAt(ms8k), le32(9000)), 8000, 2, 9000,
         (folder() / "adpcm_ms-8000.wav").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto reference = ffmpegSamples(c.reference.empty() ? c.path : c.reference, false);
        const std::int64_t samples = c.samples != 0 ? c.samples : std::int64_t(reference.size()) / c.channels;
        ASSERT_LE(samples * c.channels, std::int64_t(reference.size()));
        reference.resize(std::size_t(samples * c.channels));
        const auto file = open(c.path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->sampleRate, c.rate);
        EXPECT_EQ(file->channelCount, c.channels);
        EXPECT_EQ(file->audioSampleCount, samples);
        // In order, then back to the start, then each again on its own; past the last one silence.
        const std::int32_t last = std::int32_t((samples - 1) / c.rate);
        for (std::int32_t block : {0, 1, 2, 0, last, 1, last + 1}) {
            expectBlockEquals(*file->readAudio(block), block, c.rate, c.channels, reference, 0.0f);
        }
    }
}

// Files refused: no open, no crash; the crafted ones have their "fmt " cut or altered.
TEST(WaveFileReaderTest, RefusesWhatItCannotRead)
{
    const std::string s16 = TestSupport::readText(makeWav("base.wav", kMonoSource, "-c:a pcm_s16le -map_metadata -1 -fflags +bitexact"));
    const std::string s24 = TestSupport::readText(makeWav("base24.wav", kMonoSource, "-c:a pcm_s24le -fflags +bitexact"));
    const std::string adpcm = TestSupport::readText(makeWav("base-ms.wav", "-f lavfi -i \"aevalsrc=0.5*sin(440*2*PI*t)|0.5*sin(330*2*PI*t):s=8000:d=2.5\"", "-c:a adpcm_ms"));
    const std::string ima = TestSupport::readText(makeWav("base-ima.wav", kStereoSource, "-c:a adpcm_ima_wav"));
    ASSERT_EQ(adpcm.substr(kSamplesPerBlockAt, 2), std::string("\xF4\x03", 2));  // 1012
    ASSERT_EQ(ima.substr(kSamplesPerBlockAt, 2), std::string("\xF9\x03", 2));    // 1017
    ASSERT_EQ(s16.substr(12, 4), "fmt ");
    ASSERT_EQ(s24.substr(20, 2), std::string("\xFE\xFF", 2));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"u8.wav", TestSupport::readText(makeWav("u8.wav", kMonoSource, "-c:a pcm_u8"))},
        {"six.wav", TestSupport::readText(makeWav("six.wav", kStereoSource, "-ac 6 -c:a pcm_s16le"))},
        // Sub-format 2 (ADPCM) under the extensible tag.
        {"extensible-other.wav", patched(s24, 20 + 24, std::string("\x02\x00", 2))},
        // "fmt " of 12 bytes: shorter than the record.
        {"short-fmt.wav", patched(s16, 16, std::string("\x0C\x00\x00\x00", 4))},
        {"not-riff.wav", "RIFX" + s16.substr(4)},
        {"not-wave.wav", patched(s16, 8, "AVI ")},
        {"no-data.wav", s16.substr(0, 36)},
        {"zero-rate.wav", patched(s16, 24, std::string("\0\0\0\0\0\0\0\0", 8))},
        // A count beyond what the declared blocks hold, and samples a block cannot hold.
        {"fact-beyond-data.wav", patched(adpcm, factCountAt(adpcm), le32(20 * 1012 + 1))},
        {"samples-per-block-off.wav", patched(adpcm, kSamplesPerBlockAt, std::string("\xF5\x03", 2))},
        {"ima-samples-per-block-off.wav", patched(ima, kSamplesPerBlockAt, std::string("\xF8\x03", 2))},
        // An a-law record of 65535 channels of 65535 bits: a frame's bits pass 32 bits.
        {"huge-frame.wav", patched(patched(patched(s16, 20, std::string("\x06\x00\xFF\xFF", 4)), 32, std::string("\x02\x00", 2)), 34, std::string("\xFF\xFF", 2))},
        {"empty.wav", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder() / (std::string("refused-") + c.name);
        TestSupport::writeText(path, c.bytes);
        EXPECT_EQ(open(path.string()), nullptr);
    }
}

// Two files read at once share the one audio read buffer; each still gets its own samples.
TEST(WaveFileReaderTest, ConcurrentReadsOfTwoFilesGiveTheirOwnSamples)
{
    Cache::CacheService buffers;
    const std::string pcmPath = makeWav("both-pcm.wav", kStereoSource, "-c:a pcm_s16le");
    const std::string adpcmPath = makeWav("both-adpcm.wav", kStereoSource, "-c:a adpcm_ms");
    const auto pcm = open(pcmPath);
    const auto adpcm = open(adpcmPath);
    ASSERT_NE(pcm, nullptr);
    ASSERT_NE(adpcm, nullptr);
    const auto pcmReference = ffmpegSamples(pcmPath, false);
    const auto adpcmReference = ffmpegSamples(adpcmPath, false);
    const auto reader = [](const std::shared_ptr<Plugin::InputFile>& file, const std::vector<float>& reference) {
        for (int round = 0; round < 10; ++round) {
            for (std::int32_t block : {0, 1, 2}) {
                expectBlockEquals(*file->readAudio(block), block, 44100, 2, reference, 0.0f);
            }
        }
    };
    std::thread first(reader, pcm, std::cref(pcmReference));
    std::thread second(reader, adpcm, std::cref(adpcmReference));
    first.join();
    second.join();
}

}  // namespace

}  // namespace wave_file_reader_test
