/*
 * Runs the AVI writer on a made-up scene and checks the resulting file from several sides.
 * FakeRange ties a scene, a RecordingSource and a writer job together; while the job saves, the
 * source records the pictures and sound it hands out. The tests then compare that record with what
 * ffprobe, ffmpeg and AviFileReader find in the file, or inspect the raw bytes for headers and
 * indexes. The later tests cover aborted, failed and killed exports, the size limit, and the route
 * through OutputService. They all write to one work folder, which the fixture empties after each
 * test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FileText.h"
#include "MessageOf.h"
#include "core/CacheService.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "OutputFakes.h"
#include "core/ScopedHooks.h"
#include "core/WorkerThread.h"
#include "core/Text.h"
#include "plugin/AviFileReader.h"
#include "plugin/AviFileSave.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHooks.h"

namespace avi_file_save_test {

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// The folder is the same for every call under one HOME, so tests that share it must not run at the
// same time. It is created on demand, because the fixture's TearDown deletes it after each test.
fs::path workFolder()
{
    const char* home = std::getenv("HOME");
    fs::path folder = fs::path(home != nullptr ? home : "/tmp") / "avi_save";
    fs::create_directories(folder);
    return folder;
}

// Returns the command's raw standard output, NUL bytes included, since the append goes by length.
// Error output is dropped and the exit status is ignored, so a command that fails looks like one
// that printed little or nothing.
std::string capture(const std::string& command)
{
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

// The streams as ffprobe lists them, packets counted: one key=value map per stream.
std::vector<std::map<std::string, std::string>> probe(const fs::path& path)
{
    std::vector<std::map<std::string, std::string>> streams;
    std::istringstream lines(capture("ffprobe -v error -count_packets -show_streams " + path.string()));
    std::string line;
    // Lines before the first [STREAM] are skipped. Each later line is split at its first '=', so a
    // value may contain more of them, and a key that appears twice in a stream keeps the last
    // value. A file that ffprobe cannot read gives an empty list, which the callers catch by
    // checking the size.
    while (std::getline(lines, line)) {
        if (line == "[STREAM]") {
            streams.emplace_back();
        } else if (!streams.empty() && line.find('=') != std::string::npos) {
            streams.back()[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return streams;
}

// The stream decoded by ffmpeg into raw bytes of the given format.
std::string decoded(const fs::path& path, const std::string& map, const std::string& format,
                    const std::string& pixelFormat = "")
{
    // Every call uses the same scratch name; -y lets ffmpeg overwrite it, and it is removed before
    // returning so that it never counts as a leftover of the writer.
    const fs::path out = workFolder() / "decoded.raw";
    const std::string command = "ffmpeg -v error -y -i " + path.string() + " -map " + map + " -f " + format
                                + (pixelFormat.empty() ? "" : " -pix_fmt " + pixelFormat) + " " + out.string();
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failure
    // the function goes on and returns whatever was read, and the printed command can be run by
    // hand.
    EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
    std::string bytes = TestSupport::readText(out);
    fs::remove(out);
    return bytes;
}

// Reads in the host's byte order, which matches the file's little-endian fields on a little-endian
// machine. There is no bounds check: the caller must pass an offset with four bytes left after it.
std::uint32_t read32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::size_t countOf(const std::string& bytes, const std::string& what)
{
    std::size_t n = 0;
    // The search resumes one byte after each match, so overlapping matches would count too.
    for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Video and audio entries of "idx1": ffmpeg splits sound chunks into packets of its own size.
std::pair<int, int> chunksOf(const std::string& bytes)
{
    std::pair<int, int> counts{0, 0};
    // The last "idx1" is taken because the index follows the chunk data. Its size field sits 4
    // bytes after the tag and its 16-byte entries start at 8, each opening with the chunk's own
    // tag. With no index the result is {-1, -1}, which no expected count can equal.
    const std::size_t index = bytes.rfind("idx1");
    if (index == std::string::npos) {
        return {-1, -1};
    }
    const std::uint32_t size = read32(bytes, index + 4);
    for (std::size_t at = index + 8; at + 16 <= index + 8 + size; at += 16) {
        counts.first += bytes.compare(at, 4, "00db") == 0 ? 1 : 0;
        counts.second += bytes.compare(at, 4, "01wb") == 0 ? 1 : 0;
    }
    return counts;
}

// A picture whose bytes differ per frame, row and column; 32-bit BGRX keeps its X at 0
// so that its 24-bit form is the whole picture.
std::shared_ptr<Media::ImageBuffer> makeImage(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                              int frame)
{
    // The file's own rows, as the render packs them for a writer of 24-bit RGB.
    const bool rows = format == Media::kFormatDib24;
    // Rows of 24-bit RGB are padded to a multiple of 4 bytes: width 30 gives 90 bytes of colour
    // and a pitch of 92, width 32 gives exactly 96. For other formats 0 is passed and the pitch is
    // read back from the image.
    auto image = Media::ImageBuffer::makeShared(format, width, height, rows ? (3 * width + 3) / 4 * 4 : 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < image->pitch; ++x) {
            // The sum wraps at 256 through the cast, which does no harm because only differences
            // between bytes matter. The zeroed bytes are those expectedFrame leaves out, namely
            // the X of BGRX and the row padding.
            std::uint8_t value = static_cast<std::uint8_t>(x * 7 + y * 13 + frame * 29);
            if ((format == 88 && x % 4 == 3) || (rows && x >= 3 * width)) {
                value = 0;
            }
            image->pixels.data[std::size_t(y) * image->pitch + x] = value;
        }
    }
    return image;
}

// The picture's bytes as a top-down packed frame of ffmpeg's output format.
std::string expectedFrame(const Media::ImageBuffer& image)
{
    const bool rows = image.format == Media::kFormatDib24;
    // The condition groups as (format is 88 or rows) first, so both 24-bit forms give 3 bytes a
    // pixel; a format not named here counts as 8 bytes, which covers 10 and 11.
    const std::size_t pixelBytes =
        image.format == 88 || rows ? 3 : image.format == 107 ? 2 : image.format == 87 ? 4 : 8;
    std::string out;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // The file's rows run bottom-up.
        const std::uint32_t row = rows ? image.height - 1 - y : y;
        // Copying pixel by pixel leaves out the padding at the end of each row. For format 88 the
        // step is 4 bytes but only 3 are copied, so a BGRX picture and its bottom-up 24-bit form
        // give the same string.
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* pixel = image.pixels.data + std::size_t(row) * image.pitch
                                        + x * (image.format == 88 ? 4 : pixelBytes);
            out.append(reinterpret_cast<const char*>(pixel), pixelBytes);
        }
    }
    return out;
}

std::string blockBytes(const Media::RawAudioBuffer& block)
{
    return std::string(reinterpret_cast<const char*>(block.data.data), block.sampleCount * block.blockAlign);
}

// The fake job's source, keeping what it handed out: pictures made by makeImage as
// ffmpeg would decode them, and the sound blocks' bytes.
class RecordingSource : public OutputFakes::FakeOutputSource {
public:
    explicit RecordingSource(const Plugin::OutputSceneSettings& scene) : FakeOutputSource(scene)
    {
        // The lambda holds this, so the source must stay at one address; the tests keep it in a
        // shared_ptr. A test that replaces makeFrame also replaces the recording, unless it calls
        // the old function.
        makeFrame = [this](std::int32_t frame, std::int32_t width, std::int32_t height, std::uint32_t format) {
            auto image = makeImage(format, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), frame);
            video += expectedFrame(*image);
            // The picture is recorded before the abort is raised and is still returned afterwards,
            // so the frame at abortAt belongs to the expected output. The default of -1 matches no
            // frame number counted from 0.
            if (frame == abortAt && onAbort) {
                onAbort();
            }
            return image;
        };
    }

    std::shared_ptr<Media::RawAudioBuffer> renderAudio(std::int32_t sceneIndex, std::int32_t frame,
                                                       std::uint32_t formatTag) override
    {
        auto block = FakeOutputSource::renderAudio(sceneIndex, frame, formatTag);
        // A null block adds nothing to the record, so audio holds just the bytes that were really
        // handed to the writer.
        if (block) {
            audio += blockBytes(*block);
        }
        return block;
    }

    std::string video;
    std::string audio;
    std::int32_t abortAt = -1;
    std::function<void()> onAbort;
};

// An AVI output of a fake scene through the writer's own job.
struct FakeRange {
    FakeRange(const char* videoType, const char* audioType, bool sound, std::int32_t frames,
              std::int32_t width = 30, std::int32_t height = 16)
        : scene(OutputFakes::makeScene(frames, width, height, 30000, 1001, 48000)),
          source(std::make_shared<RecordingSource>(scene))
    {
        // Sound and type names are set on the members after construction, and write() hands over
        // the scene only when it is called. A test can therefore still change range.scene, such as
        // its selection, before writing.
        scene.audioOutput = sound;
        writer.videoType = System::utf8ToWide(videoType);
        writer.audioType = System::utf8ToWide(audioType);
    }

    void write(const fs::path& path, std::uint64_t riffLimit = 0)
    {
        // The limit is static to the writer class, not part of one job, so it must be put back
        // even when save() throws. The destructor does that during unwinding; otherwise a limit of
        // 1 byte would carry over into the next test.
        struct LimitScope {
            explicit LimitScope(std::uint64_t bytes) { Plugin::AviFileSaveFile::setRiffLimitForTesting(bytes); }
            ~LimitScope() { Plugin::AviFileSaveFile::setRiffLimitForTesting(0); }
        } limit(riffLimit);
        Plugin::OutputJobSetup setup;
        setup.path = path.wstring();
        setup.scene = scene;
        setup.source = source;
        // The job is stored in the member before save() runs, so a test can read its progress
        // after an exception, and the abort callback has a job to call.
        job = std::make_shared<Plugin::AviFileSaveFile>(writer, setup);
        source->onAbort = [this] { job->setAbort(); };
        job->save();
    }

    Plugin::AviFileSave writer;
    // Must stay declared before source: members are initialised in declaration order, and the
    // source is built from this scene.
    Plugin::OutputSceneSettings scene;
    std::shared_ptr<RecordingSource> source;
    std::shared_ptr<Plugin::AviFileSaveFile> job;
};

// Sample frames of the scene's sound for a number of video frames.
std::size_t samplesOf(std::int32_t frames)
{
    // Rounds frames * 48000 * 1001 / 30000 to the nearest whole sample by doubling both sides and
    // adding half the divisor. Three frames are 4804.8 samples, so the result is 4805; five frames
    // are exactly 8008. The 64-bit start keeps the product from overflowing.
    return static_cast<std::size_t>((std::int64_t(48000) * frames * 1001 * 2 + 30000) / 60000);
}

class AviSaveTest : public testing::Test {
protected:
    // Runs after a failed assertion as well, so a test that stops early leaves no files for the
    // next one to find.
    void TearDown() override { fs::remove_all(workFolder()); }
    Cache::CacheService caches;
};

struct FormatCase {
    const char* name;
    const char* videoType;
    const char* audioType;
    bool sound;
    const char* tag;          // ffprobe's codec_tag_string
    const char* decodeAs;     // ffmpeg pixel format the frames are compared in, or empty
    std::int32_t readFormat;  // the pixel format our reader reports
};

// Each video type appears without sound, with 16-bit and with float sound. The 64-bit rows leave
// decodeAs empty, so their pictures are checked through our own reader alone.
const FormatCase kFormats[] = {
    {"Rgb24Silent", "RGB24bit", "PCM16bit", false, "[0][0][0][0]", "bgr24", 88},
    {"Rgb24Pcm16", "RGB24bit", "PCM16bit", true, "[0][0][0][0]", "bgr24", 88},
    {"Rgb24Float", "RGB24bit", "PCM(float)32bit", true, "[0][0][0][0]", "bgr24", 88},
    {"Rgba32Silent", "RGBA32bit", "PCM16bit", false, "[0][0][0][0]", "bgra", 87},
    {"Rgba32Pcm16", "RGBA32bit", "PCM16bit", true, "[0][0][0][0]", "bgra", 87},
    {"Rgba32Float", "RGBA32bit", "PCM(float)32bit", true, "[0][0][0][0]", "bgra", 87},
    {"Yuy2Silent", "YUY2", "PCM16bit", false, "YUY2", "yuyv422", 107},
    {"Yuy2Pcm16", "YUY2", "PCM16bit", true, "YUY2", "yuyv422", 107},
    {"Yuy2Float", "YUY2", "PCM(float)32bit", true, "YUY2", "yuyv422", 107},
    {"Kt64Silent", "RGBA64bit(KT64)", "PCM16bit", false, "KT64", "", 11},
    {"Kt64Pcm16", "RGBA64bit(KT64)", "PCM16bit", true, "KT64", "", 11},
    {"Kt64Float", "RGBA64bit(KT64)", "PCM(float)32bit", true, "KT64", "", 11},
    {"Wv64Silent", "RGBA64bit(WV64)", "PCM16bit", false, "WV64", "", 10},
    {"Wv64Pcm16", "RGBA64bit(WV64)", "PCM16bit", true, "WV64", "", 10},
    {"Wv64Float", "RGBA64bit(WV64)", "PCM(float)32bit", true, "WV64", "", 10},
    // A name the table does not know writes 24-bit RGB.
    {"UnknownIsRgb24", "RGB48", "PCM8bit", true, "[0][0][0][0]", "bgr24", 88},
};

class AviFormatTable : public AviSaveTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(AviFormatTable, ToolsAndOurReaderSeeWhatWasWritten)
{
    const FormatCase& c = GetParam();
    constexpr int kFrames = 5;
    FakeRange range(c.videoType, c.audioType, c.sound, kFrames);
    const fs::path path = workFolder() / "out.avi";
    range.write(path);
    // After a full run of five frames done is 4: it holds the index of the last frame, not the
    // number of frames.
    EXPECT_EQ(range.job->progress.done.load(), 4u);
    EXPECT_EQ(range.job->progress.total.load(), 5u);

    const auto streams = probe(path);
    ASSERT_EQ(streams.size(), c.sound ? 2u : 1u);
    // Copied because operator[] on a map needs a non-const object. A missing key then reads as an
    // empty string and fails the comparison instead of throwing as at() would.
    auto video = streams[0];
    EXPECT_EQ(video["codec_type"], "video");
    EXPECT_EQ(video["nb_read_packets"], "5");
    EXPECT_EQ(video["width"], "30");
    EXPECT_EQ(video["height"], "16");
    EXPECT_EQ(video["r_frame_rate"], "30000/1001");
    EXPECT_EQ(video["codec_tag_string"], c.tag);
    if (c.sound) {
        auto audio = streams[1];
        // Every audio name other than the float one is expected to give 16-bit sound, including
        // the unknown "PCM8bit" in the last row.
        const bool floating = std::string(c.audioType) == "PCM(float)32bit";
        EXPECT_EQ(audio["codec_name"], floating ? "pcm_f32le" : "pcm_s16le");
        EXPECT_EQ(audio["sample_rate"], "48000");
        EXPECT_EQ(audio["channels"], "2");
        // One sound chunk is expected for each picture, so both counts are 5.
        EXPECT_EQ(chunksOf(TestSupport::readText(path)), (std::pair<int, int>{kFrames, kFrames}));
        EXPECT_EQ(decoded(path, "0:a", floating ? "f32le" : "s16le"), range.source->audio);
    }
    if (*c.decodeAs != '\0') {
        EXPECT_EQ(decoded(path, "0:v", "rawvideo", c.decodeAs), range.source->video);
    }

    Plugin::AviFileReader reader;
    const auto file = reader.createInputFile(path.wstring(), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->pixelFormat, c.readFormat);
    ASSERT_EQ(file->frameCount, kFrames);
    std::string ours;
    for (int i = 0; i < kFrames; ++i) {
        const auto image = file->readVideo(i);
        ASSERT_NE(image, nullptr);
        // The same packing that built the record is applied to the reader's picture, so the two
        // strings match only if size, row order and pixels all agree.
        const std::string frame = expectedFrame(*image);
        // Our reader gives 24-bit files as BGRX: compare the colour bytes only.
        ours += frame;
    }
    EXPECT_EQ(ours, range.source->video);
    EXPECT_EQ(file->audioSampleCount, c.sound ? std::int64_t(samplesOf(kFrames)) : 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, AviFormatTable, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The layout the headers promise: the first chunk on a 2048 boundary, 33366 us a frame,
// float sound with block align 8, and totals filled in.
TEST_F(AviSaveTest, HeaderFields)
{
    FakeRange range("RGB24bit", "PCM(float)32bit", true, 3);
    const fs::path path = workFolder() / "head.avi";
    range.write(path);
    const std::string bytes = TestSupport::readText(path);
    ASSERT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(read32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 4), "AVI ");
    // Skips the tag and the size field to reach the header's data. One frame lasts 1001 / 30000 s,
    // or 33366.67 us, and the expected value shows the fraction is cut, not rounded. Offset 16 is
    // the frame count and 24 the number of streams.
    const std::size_t avih = bytes.find("avih") + 8;
    EXPECT_EQ(read32(bytes, avih), 33366u);
    EXPECT_EQ(read32(bytes, avih + 12), 0x810u);
    EXPECT_EQ(read32(bytes, avih + 16), 3u);
    EXPECT_EQ(read32(bytes, avih + 24), 2u);
    // This tag is the first field of the sound stream's header. Offsets 20 and 24 are scale and
    // rate: 384000 / 8 gives the 48000 samples a second. Offset 32 is the length in samples, 4805
    // for three frames.
    const std::size_t auds = bytes.find("auds");
    EXPECT_EQ(read32(bytes, auds + 4), 3u);
    EXPECT_EQ(read32(bytes, auds + 20), 8u);
    EXPECT_EQ(read32(bytes, auds + 24), 8u * 48000);
    EXPECT_EQ(read32(bytes, auds + 32), samplesOf(3));
    const std::size_t first = bytes.find("movi") + 4;
    EXPECT_EQ(first % 2048, 0u);
    EXPECT_EQ(bytes.substr(first, 4), "00db");
    // Small files stay AVI 1.0: no OpenDML list, the placeholders stay "JUNK".
    EXPECT_EQ(bytes.find("odml") - 8, bytes.rfind("JUNK", bytes.find("odml")));
    EXPECT_EQ(countOf(bytes, "indx"), 0u);
    EXPECT_EQ(countOf(bytes, "idx1"), 1u);
}

// A selection ending before its start writes no frame and, with no sound to write, one stream.
TEST_F(AviSaveTest, ZeroFramesListsTheStreams)
{
    FakeRange range("RGB24bit", "PCM16bit", true, 10);
    // Set after construction, which works because write() copies the scene into the setup later.
    range.scene.selectionStart = 7;
    range.scene.selectionEnd = 3;
    const fs::path path = workFolder() / "empty.avi";
    range.write(path);
    EXPECT_EQ(range.job->frameCount, 0);
    EXPECT_TRUE(range.source->videoCalls.empty());
    const auto streams = probe(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("codec_type"), "video");
    EXPECT_EQ(streams[0].at("width"), "30");
    const std::string bytes = TestSupport::readText(path);
    const std::size_t movi = bytes.find("movi");
    // The list size of 4 covers just the "movi" type itself, so the index tag follows at once,
    // with a size of 0.
    EXPECT_EQ(read32(bytes, movi - 4), 4u);
    EXPECT_EQ(bytes.substr(movi + 4, 4), "idx1");
    EXPECT_EQ(read32(bytes, movi + 8), 0u);
}

// Each case lowers the RIFF limit so that small frames need several "AVIX" parts.
TEST_F(AviSaveTest, SmallFramesOverSeveralParts)
{
    // A picture takes 32 * 3 * 16 = 1536 bytes and its sound about 6400, so roughly eight frames
    // fit under 64 KiB and 120 frames spread over well more than four parts.
    FakeRange range("RGB24bit", "PCM16bit", true, 120, 32);
    const fs::path path = workFolder() / "parts.avi";
    range.write(path, 64 * 1024);
    const std::string bytes = TestSupport::readText(path);
    const std::size_t parts = countOf(bytes, "AVIX");
    EXPECT_GE(parts, 4u);
    // The first part is tagged "AVI " and not "AVIX", hence one more part than the count. Each
    // part carries one index per stream, while "indx" appears once per stream for the whole file.
    EXPECT_EQ(countOf(bytes, "ix00"), parts + 1);
    EXPECT_EQ(countOf(bytes, "ix01"), parts + 1);
    EXPECT_EQ(countOf(bytes, "indx"), 2u);
    // Here the reserved space has become a real list, the opposite of what HeaderFields checks,
    // and its total counts the frames of all parts together.
    EXPECT_EQ(bytes.substr(bytes.find("odml") - 8, 4), "LIST");
    EXPECT_EQ(read32(bytes, bytes.find("dmlh") + 8), 120u);
    // Every part's first chunk sits on a 2048 boundary.
    for (std::size_t at = bytes.find("AVIX"); at != std::string::npos; at = bytes.find("AVIX", at + 1)) {
        const std::size_t movi = bytes.find("movi", at);
        EXPECT_EQ((movi + 4) % 2048, 0u);
    }

    const auto streams = probe(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("nb_read_packets"), "120");
    EXPECT_EQ(decoded(path, "0:v", "rawvideo", "bgr24"), range.source->video);
    EXPECT_EQ(decoded(path, "0:a", "s16le"), range.source->audio);

    Plugin::AviFileReader reader;
    const auto file = reader.createInputFile(path.wstring(), 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->frameCount, 120);
    EXPECT_EQ(file->audioSampleCount, std::int64_t(samplesOf(120)));
    std::string ours;
    // Reading every frame through our reader takes it across each part boundary, and the joined
    // string also proves the order of the frames.
    for (int i = 0; i < 120; ++i) {
        ours += expectedFrame(*file->readVideo(i));
    }
    EXPECT_EQ(ours, range.source->video);
}

// Every frame crosses the limit: the 100th part raises and the file holds 100 whole parts.
TEST_F(AviSaveTest, HundredthPartEndsAConsistentFile)
{
    FakeRange range("RGB24bit", "PCM16bit", true, 150);
    const fs::path path = workFolder() / "hundred.avi";
    // With a limit of 1 byte each frame gets a part of its own, so frames 0 to 99 fill 100 parts
    // and the next one has no index entry left. The first part is not an "AVIX", which leaves 99
    // of those.
    EXPECT_THAT(TestSupport::messageOf([&] { range.write(path, 1); }), HasSubstr("exceeded super index entry max."));
    ASSERT_TRUE(fs::exists(path));
    const std::string bytes = TestSupport::readText(path);
    EXPECT_EQ(countOf(bytes, "AVIX"), 99u);
    EXPECT_EQ(range.job->progress.done.load(), 99u);

    const auto streams = probe(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("nb_read_packets"), "100");
    // The record holds exactly the 100 stored frames, so the error must come before another
    // picture is rendered.
    EXPECT_EQ(decoded(path, "0:v", "rawvideo", "bgr24"), range.source->video);
    EXPECT_EQ(decoded(path, "0:a", "s16le"), range.source->audio);
    Plugin::AviFileReader reader;
    const auto file = reader.createInputFile(path.wstring(), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->frameCount, 100);
    EXPECT_EQ(file->audioSampleCount, std::int64_t(samplesOf(100)));
    // Each packed frame is 30 * 16 * 3 = 1440 bytes, so the last one starts at 99 * 1440 = 142560
    // and runs to the end of the record.
    EXPECT_EQ(expectedFrame(*file->readVideo(99)), range.source->video.substr(99 * 30 * 16 * 3));
}

// A frame that cannot be rendered ends the file there with the earlier frames and their sound.
TEST_F(AviSaveTest, RenderFailureKeepsEarlierFramesAndSound)
{
    FakeRange range("RGB24bit", "PCM16bit", true, 10);
    // Frames count from 0, so a failure at 4 leaves frames 0 to 3: four pictures and four sound
    // chunks.
    range.source->failingFrames = {4};
    const fs::path path = workFolder() / "failed.avi";
    const std::string message = TestSupport::messageOf([&] { range.write(path); });
    EXPECT_THAT(message, HasSubstr("failed to render frame."));
    EXPECT_THAT(message, HasSubstr("frame = 4"));
    const auto streams = probe(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("nb_read_packets"), "4");
    EXPECT_EQ(chunksOf(TestSupport::readText(path)), (std::pair<int, int>{4, 4}));
    // Equality with everything the source handed out also shows that no sound was fetched for the
    // failed frame and then lost.
    EXPECT_EQ(decoded(path, "0:a", "s16le"), range.source->audio);
    EXPECT_EQ(decoded(path, "0:v", "rawvideo", "bgr24"), range.source->video);
}

// An abort is not an error: save() returns normally and the file is completed. The abort comes
// while frame 2 is being made, and that frame is still written, so frames 0, 1 and 2 give three
// packets.
TEST_F(AviSaveTest, AbortFinishesTheFramesSoFar)
{
    FakeRange range("YUY2", "PCM16bit", false, 10);
    range.source->abortAt = 2;
    const fs::path path = workFolder() / "aborted.avi";
    range.write(path);
    const auto streams = probe(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("nb_read_packets"), "3");
}

// A write that fails part way (the file size limit) leaves the older file as it was
// and no temporary file beside it.
TEST_F(AviSaveTest, FailedWriteKeepsTheOlderFile)
{
    const fs::path path = workFolder() / "older.avi";
    const std::string older(5000, 'o');
    TestSupport::writeText(path, older);
    // Runs in a child because the lowered hard limit and the ignored signal hold for the whole
    // process and would disturb later tests. The verdict comes back through the exit status: 0
    // only when the message names the failed write.
    const int status = TestSupport::runChild([&] {
        // By default SIGXFSZ ends the process at the limit; when it is ignored, the write call
        // returns an error that the writer can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Forty pictures of 64 * 3 * 64 = 12288 bytes come to 491520, far over the 65536 allowed,
        // so the failure falls in the middle of the frames.
        FakeRange range("RGB24bit", "PCM16bit", true, 40, 64, 64);
        const std::string message = TestSupport::messageOf([&] { range.write(path); });
        return message.find("System::File::write") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TestSupport::readText(path), older);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(workFolder())) {
        // Only the older file may remain, so a leftover temporary would raise the count to 2.
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 1u);
}

// Exports of e.avi killed at a frame leave their temporaries beside it. The next export to that
// name removes those that have lain unwritten a while, and keeps one killed moments ago, the one a
// running export of another program holds, and the temporaries of other names.
TEST_F(AviSaveTest, TheNextExportRemovesWhatKilledOnesLeft)
{
    const fs::path path = workFolder() / "e.avi";
    const auto temporaries = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(workFolder())) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".tmp")) {
                names.insert(name);
            }
        }
        return names;
    };
    // A range whose frame `at` runs `stop` on the writer's way.
    const auto stoppedAt = [&](std::int32_t at, const std::function<void()>& stop) {
        FakeRange range("RGB24bit", "PCM16bit", true, 30, 64, 64);
        // The old function is kept and called after the stop, so the pictures are made and
        // recorded as usual. The stop runs before frame `at` is made, at a point where the earlier
        // frames have already been asked for.
        const auto make = range.source->makeFrame;
        range.source->makeFrame = [&, make](std::int32_t frame, std::int32_t width, std::int32_t height,
                                            std::uint32_t format) {
            if (frame == at) {
                stop();
            }
            return make(frame, width, height, format);
        };
        range.write(path);
    };
    const auto killedAt = [&](std::int32_t at) {
        const int status = TestSupport::runChild([&] {
            // SIGKILL cannot be caught, so no destructor or cleanup runs and the temporary stays
            // behind as after a real crash.
            stoppedAt(at, [] { std::raise(SIGKILL); });
            return 0;
        });
        EXPECT_EQ(status, 128 + SIGKILL);
    };
    // Moves the last write time one minute back, which stands in for waiting until a file counts
    // as left alone.
    const auto age = [&](const std::set<std::string>& names) {
        for (const auto& name : names) {
            fs::last_write_time(workFolder() / name, fs::file_time_type::clock::now() - std::chrono::minutes(1));
        }
    };

    killedAt(3);
    killedAt(10);
    const auto killed = temporaries();
    ASSERT_EQ(killed.size(), 2u) << "each killed export leaves its temporary";
    age(killed);
    TestSupport::writeText(workFolder() / "other.avi.0123abcd.tmp", "another name");
    age({"other.avi.0123abcd.tmp"});

    // Another program's export, stopped in the middle of its frames with its temporary open.
    int ready[2] = {-1, -1};
    ASSERT_EQ(pipe(ready), 0);
    const pid_t running = fork();
    if (running == 0) {
        close(ready[0]);
        // The byte tells the parent that the export has reached frame 5 with its temporary open.
        // The child then sleeps for good, keeping the file open until the parent kills it.
        stoppedAt(5, [&] {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write(ready[1], &byte, 1);
            for (;;) {
                pause();
            }
        });
        // Leaves without running the exit handlers and test reporting inherited from the parent.
        _exit(0);
    }
    // The parent must close its own write end before reading; then a child that dies early gives
    // end of file, and so started is false, instead of a read that waits for ever.
    close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    std::set<std::string> held;
    for (const auto& name : temporaries()) {
        if (!killed.contains(name) && name.starts_with("e.avi.")) {
            held.insert(name);
        }
    }
    // Aged like the abandoned ones, so only being open in a running process can save this file.
    // The export killed next is not aged, so its temporary is kept for its youth alone.
    age(held);
    killedAt(7);
    std::set<std::string> young;
    for (const auto& name : temporaries()) {
        if (!killed.contains(name) && !held.contains(name) && name.starts_with("e.avi.")) {
            young.insert(name);
        }
    }

    FakeRange next("RGB24bit", "PCM16bit", true, 5);
    // This export does the clearing that is being tested. The sleeping child must live until it is
    // over, so it is killed only afterwards, and waitpid collects it.
    next.write(path);
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);

    // Checked only now, because an ASSERT before the kill would return from the test and leave the
    // child running.
    ASSERT_TRUE(started);
    EXPECT_EQ(held.size(), 1u);
    EXPECT_EQ(young.size(), 1u);
    // What may survive is the open file, the young one and the one of another name; both aged
    // leftovers of e.avi must be gone.
    std::set<std::string> kept = held;
    kept.insert(young.begin(), young.end());
    kept.insert("other.avi.0123abcd.tmp");
    EXPECT_EQ(temporaries(), kept);
    const auto streams = probe(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("nb_read_packets"), "5");
}

// At the real limit: 1080p frames of 6 220 808 bytes from 4096 on; the 341st opens "AVIX".
TEST_F(AviSaveTest, RealLimitAfterFrame340)
{
    struct statvfs disk {};
    const fs::path folder = workFolder();
    ASSERT_EQ(statvfs(folder.c_str(), &disk), 0);
    const std::uint64_t available = std::uint64_t(disk.f_bavail) * disk.f_frsize;
    if (available < 3ull * 1024 * 1024 * 1024) {
        GTEST_SKIP() << "needs 3 GB free in " << folder << ", has " << available / (1024 * 1024) << " MB";
    }
    const fs::path path = folder / "large.avi";
    // Without sound the file offsets depend on the picture size alone: 1920 * 3 * 1080 = 6220800
    // bytes plus an 8-byte chunk header.
    FakeRange range("RGB24bit", "PCM16bit", false, 341, 1920, 1080);
    const auto image = makeImage(88, 1920, 1080, 0);
    // One shared picture serves all frames, whatever format is asked for. Replacing makeFrame also
    // stops the recording, which would otherwise build a string of about 2 GB.
    range.source->makeFrame = [&](std::int32_t, std::int32_t, std::int32_t, std::uint32_t) { return image; };
    range.write(path);
    constexpr std::uint64_t kFrameBytes = 6220808;
    constexpr std::uint64_t kRiffEnd = 4096 + 340 * kFrameBytes;
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char head[4] = {};
        std::fseek(file, 4096, SEEK_SET);
        ASSERT_EQ(std::fread(head, 1, 4, file), 4u);
        EXPECT_EQ(std::string(head, 4), "00db");
        // After frame 340: "ix00", the end of "movi", then "idx1" of 340 entries.
        std::fseek(file, static_cast<long>(kRiffEnd), SEEK_SET);
        ASSERT_EQ(std::fread(head, 1, 4, file), 4u);
        EXPECT_EQ(std::string(head, 4), "ix00");
        // Steps over both indexes: "ix00" has an 8-byte header, 24 fixed bytes and 8 per frame,
        // "idx1" an 8-byte header and 16 per frame. For 340 frames that is 2752 + 5448 = 8200
        // bytes, after which the next part must begin.
        const std::uint64_t next = kRiffEnd + 8 + 24 + 8 * 340 + 8 + 16 * 340;
        char riff[12] = {};
        std::fseek(file, static_cast<long>(next), SEEK_SET);
        ASSERT_EQ(std::fread(riff, 1, 12, file), 12u);
        EXPECT_EQ(std::string(riff, 4), "RIFF");
        EXPECT_EQ(std::string(riff + 8, 4), "AVIX");
        std::fclose(file);
    }
    const auto streams = probe(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("nb_read_packets"), "341");
    Plugin::AviFileReader reader;
    const auto file = reader.createInputFile(path.wstring(), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->frameCount, 341);
    // Frame 340 is the only one in the second part, so reading it shows that our reader follows
    // the index beyond the first.
    const auto last = file->readVideo(340);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(expectedFrame(*last), expectedFrame(*image));
    fs::remove(path);
}

}  // namespace

namespace {

// The real service with the real writer 0: a whole output, and one whose render fails part way.
TEST_F(AviSaveTest, ThroughTheOutputService)
{
    struct Case {
        const char* name;
        std::set<std::int32_t> failing;
        int frames;
        bool failed;
    };
    // The expected frame count equals the failing frame's number, because the frames before it, 0
    // to 44, are kept.
    const Case cases[] = {{"whole", {}, 90, false}, {"fails at 45", {45}, 45, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = OutputFakes::makeScene(90, 320, 240, 30000, 1001, 48000);
        auto source = std::make_shared<RecordingSource>(scene);
        source->failingFrames = c.failing;
        const fs::path path = workFolder() / "service.avi";
        std::vector<std::string> exceptions;
        int balloons = 0;
        // Declared after the locals its lambdas refer to and before the service, so those locals
        // and the hooks outlive the worker that calls them.
        System::ScopedHooks hooks(Plugin::pluginHooks());
        hooks->getOutputScene = [&]() -> std::optional<Plugin::OutputSceneSettings> { return scene; };
        hooks->selectSaveFile = [&](std::wstring& chosen, const std::wstring& title, const std::wstring&,
                                    Plugin::OutputPlugin&, bool) {
            EXPECT_EQ(title, L"AVIファイル出力");
            chosen = path.wstring();
            return true;
        };
        hooks->renderFrame = [&](std::int32_t sceneIndex, std::int32_t frame, std::int32_t width,
                                 std::int32_t height, std::uint32_t format, bool straightAlpha) {
            return source->renderFrame(sceneIndex, frame, width, height, format, straightAlpha);
        };
        hooks->renderAudio = [&](std::int32_t sceneIndex, std::int32_t frame, std::uint32_t formatTag) {
            return source->renderAudio(sceneIndex, frame, formatTag);
        };
        hooks->postException = [&](const std::string& text) { exceptions.push_back(text); };
        hooks->notifyFileOutputComplete = [&] { ++balloons; };
        {
            // The output runs on the service's worker, so waitIdle must come before the end call
            // and the checks. The inner block destroys the service before the counters and the
            // file are read.
            Plugin::OutputService service(true);
            service.outputFile(0);
            service.getWorker().waitIdle();
            service.outputFileEnd();
        }
        // A failed output posts exactly one exception and no completion notice; a whole one does
        // the reverse.
        EXPECT_EQ(balloons, c.failed ? 0 : 1);
        ASSERT_EQ(exceptions.size(), c.failed ? 1u : 0u);
        if (c.failed) {
            EXPECT_THAT(exceptions[0], HasSubstr("failed to render frame."));
            EXPECT_THAT(exceptions[0], HasSubstr("frame = 45"));
        }
        const std::string bytes = TestSupport::readText(path);
        EXPECT_EQ(read32(bytes, bytes.find("avih") + 8), 33366u);
        EXPECT_EQ(chunksOf(bytes), (std::pair<int, int>{c.frames, c.frames}));
        const auto streams = probe(path);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].at("nb_read_packets"), std::to_string(c.frames));
        EXPECT_EQ(streams[0].at("width"), "320");
        EXPECT_EQ(streams[0].at("r_frame_rate"), "30000/1001");
        const std::string sound = decoded(path, "0:a", "s16le");
        // Each stereo 16-bit sample takes 4 bytes: 45 frames are 72072 samples, or 288288 bytes.
        EXPECT_EQ(sound.size(), samplesOf(c.frames) * 4);
        EXPECT_EQ(sound, source->audio);
        // Both cases use the same path, so the second must not find the first one's file there.
        fs::remove(path);
    }
}

}  // namespace

}  // namespace avi_file_save_test
