/*
 * Checks the AVI reader against two kinds of input: clips encoded by the ffmpeg program, compared
 * with ffmpeg's own decode of them, and small files put together byte by byte, whose header and
 * index fields can be given wrong values. A test writes its file into the work folder, opens it
 * through openAvi and compares frames as raw bytes and sound blocks as 16-bit samples. The
 * commands go through the shell, so ffmpeg and ffprobe have to be on the path. File names are
 * fixed and rewritten on each use, so a file has to be read before the next one of that name is
 * made.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FileText.h"
#include "MessageOf.h"
#include "core/CacheService.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "platform/codec/CodecSeam.h"
#include "plugin/AviFileReader.h"

// faultingHook calls this with a null target to raise a memory fault. The last test looks for the
// name of the fixture library in the error text, so the write has to happen there and not in this
// file.
extern "C" void qvFixtureWrite(int* target, int value);

namespace {

namespace fs = std::filesystem;
using Plugin::AviFileInput;
using testing::HasSubstr;

fs::path workFolder()
{
    const char* home = std::getenv("HOME");
    // Without HOME the files go to /tmp/avi. create_directories does nothing when the folder is
    // already there, so each helper can call this function freely.
    fs::path folder = fs::path(home != nullptr ? home : "/tmp") / "avi";
    fs::create_directories(folder);
    return folder;
}

// Output is thrown away, so the command itself is the failure message. The fatal assertion leaves
// run() alone: the caller goes on, possibly with a missing file or one from an earlier run, while
// the test is already marked as failed.
void run(const std::string& command)
{
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

std::string bytesOf(const fs::path& path)
{
    return TestSupport::readText(path);
}

// Null stands for a refused file as well as for an input of another type, since casting a null
// pointer gives null again. The reader is destroyed on return, so the file object is used without
// it.
std::shared_ptr<AviFileInput> openAvi(const fs::path& path)
{
    Plugin::AviFileReader reader;
    return std::dynamic_pointer_cast<AviFileInput>(reader.createInputFile(path.wstring(), 0));
}

// These must agree with the size=64x48 written out in the ffmpeg commands, because the comparisons
// find their place in the reference bytes by them.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The frames of the file as ffmpeg decodes them, one after another.
std::string referenceFrames(const fs::path& avi, const std::string& pixelFormat)
{
    const fs::path out = workFolder() / (avi.stem().string() + "." + pixelFormat);
    // Raw output has no headers and no row padding, so frame n starts at n times the frame size:
    // 64 * 48 * 4 = 12288 bytes for bgra and 6144 for yuyv422. The format is named explicitly
    // because the file's extension is a pixel format, from which ffmpeg could not choose one.
    run("ffmpeg -v error -y -i " + avi.string() + " -map 0:v -f rawvideo -pix_fmt " + pixelFormat + " " + out.string());
    return bytesOf(out);
}

std::vector<std::int16_t> referenceSamples(const fs::path& avi)
{
    const fs::path out = workFolder() / (avi.stem().string() + ".s16");
    run("ffmpeg -v error -y -i " + avi.string() + " -map 0:a -f s16le " + out.string());
    const std::string bytes = bytesOf(out);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    // The file holds interleaved little-endian samples that are copied without swapping, which
    // gives the right values on a little-endian host. An odd last byte would be dropped by the
    // division above.
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The worst byte difference of one frame against its reference; a 24-bit source
// reads as BGRX, whose fourth byte is not compared.
int frameDifference(const Media::ImageBuffer& image, const std::string& reference, std::size_t frame, bool skipX)
{
    // Format 107 takes two bytes a pixel, which makes a row of 128 bytes; the other formats
    // compared here take four, 256 bytes. The reference must have been made in a pixel format of
    // the same width.
    const std::size_t rowBytes = std::size_t(kWidth) * (image.format == 107 ? 2 : 4);
    const std::size_t base = frame * rowBytes * kHeight;
    int worst = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (std::size_t x = 0; x < rowBytes; ++x) {
            if (skipX && x % 4 == 3) {
                continue;
            }
            // Rows of the image lie pitch bytes apart and may carry padding, while those of the
            // reference follow each other directly, so the two sides need different row steps.
            const int ours = image.pixels.data[std::size_t(y) * image.pitch + x];
            // Where char is signed, byte 0xF0 would read as -16 without this cast and differ by
            // 256 from the same byte read as 240.
            const int theirs = static_cast<std::uint8_t>(reference[base + y * rowBytes + x]);
            worst = std::max(worst, std::abs(ours - theirs));
        }
    }
    return worst;
}

// A decoded block back in 16 bits, as ffmpeg's own conversion of the source format gives them.
// A mono block reads as two equal channels; only the first is taken then.
std::vector<std::int16_t> blockSamples(const Media::AudioBlockBuffer& block, const std::string& sourceFormat,
                                       int channels)
{
    std::vector<std::int16_t> out;
    for (int i = 0; i < block.sampleCount; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double value = double(block.getChannelData(c)[i]) * 32768.0;
            // Floor acts like dropping the low 8 bits of a 24-bit sample: the value -1 arrives
            // here as -1/256 and becomes -1, where rounding would give 0. The other formats round
            // to the nearest value.
            double converted = sourceFormat == "pcm_s24le" ? std::floor(value) : std::nearbyint(value);
            // A float sample of 1.0 scales to 32768, one more than 16 bits can hold, so it is cut
            // to 32767 before the cast.
            converted = std::clamp(converted, -32768.0, 32767.0);
            out.push_back(static_cast<std::int16_t>(converted));
        }
    }
    return out;
}

class AviTest : public testing::Test {
protected:
    // gtest builds a new fixture object for each test, so this service exists before the test body
    // opens a file and is destroyed after the body has ended.
    Cache::CacheService caches;
};

// One encoded clip. video and audio are ffmpeg encoder choices, reference is the pixel format
// ffmpeg decodes to for the comparison, and pixelFormat is what the opened file must report.
// tolerance is the largest byte difference accepted, with 0 asking for equal bytes.
struct FileCase {
    const char* name;
    const char* video;
    const char* reference;
    std::int32_t pixelFormat;
    int tolerance;
    const char* audio;
    int channels;
};

// reference and pixelFormat have to describe pixels of the same width: 107 goes with yuyv422, 87
// and 88 with bgra. The rawvideo rows allow no difference, the two compressed ones allow 2. Two
// rows have one sound channel, so that mono is covered too.
const FileCase kFiles[] = {
    {"RawBgr24Pcm16", "-c:v rawvideo -pix_fmt bgr24", "bgra", 88, 0, "pcm_s16le", 2},
    {"RawBgraPcm24", "-c:v rawvideo -pix_fmt bgra", "bgra", 87, 0, "pcm_s24le", 2},
    {"Yuy2Float", "-c:v rawvideo -pix_fmt yuyv422", "yuyv422", 107, 0, "pcm_f32le", 1},
    // JPEG states its matrix (BT.601, full range): the decoder hands over RGB converted by it.
    {"MjpegImaAdpcm", "-c:v mjpeg -q:v 4", "bgra", 87, 2, "adpcm_ima_wav", 2},
    {"Mpeg4Pcm16", "-c:v mpeg4 -g 5 -q:v 4", "yuyv422", 107, 2, "pcm_s16le", 1},
};

fs::path makeFile(const FileCase& c)
{
    const fs::path path = workFolder() / (std::string(c.name) + ".avi");
    // One second at 25 frames a second gives 25 frames, and the sound has 8000 samples a channel.
    // The case name becomes the file name and goes unquoted into shell commands, so it must not
    // hold spaces or shell characters.
    run(std::string("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=25:duration=1 ")
        + "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 " + c.video + " -c:a " + c.audio + " -ac "
        + std::to_string(c.channels) + " " + path.string());
    return path;
}

class AviFileTable : public AviTest, public testing::WithParamInterface<FileCase> {};

// Every frame equals ffmpeg's decode within the case's tolerance (stored
// frames exactly), and the first second of sound equals ffmpeg's 16-bit output.
TEST_P(AviFileTable, FramesAndSamplesAsFfmpegDecodesThem)
{
    const FileCase& c = GetParam();
    const fs::path path = makeFile(c);
    const auto file = openAvi(path);
    ASSERT_NE(file, nullptr);
    // The value joins 1 for video and 2 for sound; the tests with a dropped stream expect one of
    // the two alone.
    EXPECT_EQ(file->flags, 3u);
    EXPECT_EQ(file->pixelFormat, c.pixelFormat);
    EXPECT_EQ(file->width, kWidth);
    EXPECT_EQ(file->height, kHeight);
    EXPECT_EQ(file->rate / double(file->scale), 25.0);
    const std::string reference = referenceFrames(path, c.reference);
    // The expected count comes from the size of ffmpeg's output: 25 bgra frames are 307200 bytes,
    // and 307200 / 12288 = 25.
    const std::size_t frames = reference.size() / (std::size_t(kWidth) * kHeight * (c.pixelFormat == 107 ? 2 : 4));
    ASSERT_EQ(std::size_t(file->frameCount), frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto image = file->readVideo(static_cast<std::int32_t>(i));
        ASSERT_NE(image, nullptr);
        EXPECT_LE(frameDifference(*image, reference, i, c.pixelFormat == 88), c.tolerance) << "frame " << i;
    }
    const std::vector<std::int16_t> samples = referenceSamples(path);
    const auto block = file->readAudio(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(file->channelCount, c.channels);
    const std::vector<std::int16_t> ours = blockSamples(*block, c.audio, c.channels);
    // A block covers one second even when the stream ends earlier, so stereo gives 16000 values
    // and mono 8000.
    ASSERT_EQ(ours.size(), std::size_t(8000 * c.channels));
    // An encoder that works in blocks need not end exactly at one second, so the two sides are
    // compared over the length they share. The lower bound of 7000 samples a channel keeps a
    // nearly empty reference from passing.
    const std::size_t common = std::min(ours.size(), samples.size());
    ASSERT_GT(common, std::size_t(7000 * c.channels));
    EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + common, samples.begin()));
    // Past the end of the stream the block is silent.
    EXPECT_TRUE(std::all_of(ours.begin() + common, ours.end(), [](std::int16_t s) { return s == 0; }));
}

// gtest accepts letters, digits and underscores in these names and requires them to be unique,
// which binds the names in kFiles as well.
INSTANTIATE_TEST_SUITE_P(Files, AviFileTable, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

std::string le16(std::uint32_t v)
{
    // The braces build a string of exactly two characters, so a zero byte is kept and does not end
    // the string. 0x0102 becomes 02 01 on a host of either byte order.
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}

std::string le32(std::uint32_t v)
{
    return le16(v & 0xFFFF) + le16(v >> 16);
}

std::string le64(std::uint64_t v)
{
    return le32(std::uint32_t(v)) + le32(std::uint32_t(v >> 32));
}

void patch32(std::string& out, std::size_t at, std::uint32_t v)
{
    // Replaces four bytes by four, so offsets taken earlier stay valid. The writer relies on this
    // when it fills in sizes and index entries afterwards.
    out.replace(at, 4, le32(v));
}

// Writes small AVI files of "YUY2" frames and 16-bit stereo sound, in the
// plain layout or the large-file layout (a second "AVIX" form, "indx" super
// indexes and "ix00"/"ix01" chunk indexes), with the header fields the
// crafted cases change.
struct AviLayout {
    std::vector<std::string> frames;
    std::vector<std::string> sound;
    std::size_t firstFrames = 0;  // frames and sound chunks in the first form (large-file layout)
    std::size_t firstSound = 0;
    bool openDml = false;
    bool idx1 = true;
    // The writer builds a 40-byte record and keeps this many bytes from its start, so 39 loses the
    // last byte.
    std::uint32_t videoFormatSize = 40;
    // This cuts a 40-byte record in the same way: 16 bytes are the plain fields, 18 add the size
    // of the extension, and 40 keep the 22 zero bytes that follow.
    std::uint32_t audioFormatSize = 16;
    std::uint16_t audioTag = 1;
    std::uint16_t audioBits = 16;
    // The defaults agree with each other: two channels of two bytes make 4 bytes a sample, and
    // 32000 / 4 gives 8000 samples a second.
    std::uint32_t sampleSize = 4;
    std::uint32_t audioScale = 4;
    std::uint32_t audioRate = 32000;
    std::uint32_t headerFrames = 0;  // 0: the number of frames
    std::uint32_t superCount = 0;    // 0: the real counts
    std::uint32_t chunkIndexCount = 0;
    // Zero writes the true size. Another value replaces the size field alone and adds no data, so
    // the chunk claims more than it holds.
    std::uint32_t idx1Size = 0;
    std::uint32_t superRepeat = 1;  // times the super indexes list each chunk index
    std::string handler = "YUY2";   // four zero bytes: uncompressed
    std::uint16_t bitCount = 16;
    std::int32_t width = kWidth;
    std::int32_t height = kHeight;
};

// Builds the file in out_ from front to back and goes back to fill in what is known later.
// streamList reserves the super index entries and notes where they are, movi fills them and
// collects the "idx1" entries, so the header list has to come before the data. write() appends to
// out_, so an object serves for one file.
class AviWriter {
public:
    explicit AviWriter(const AviLayout& layout) : l_(layout) {}

    std::string write()
    {
        const std::size_t riff = begin("RIFF", "AVI ");
        const std::size_t hdrl = begin("LIST", "hdrl");
        // 40000 microseconds a frame match the scale of 1 and the rate of 25 in the video stream
        // header. The frame total can be overridden, the size comes from the layout unchecked, and
        // a negative height is stored as its 32-bit pattern.
        put("avih", le32(40000) + le32(0) + le32(0) + le32(0x10) + le32(frameTotal()) + le32(0) + le32(2) + le32(0)
                        + le32(std::uint32_t(l_.width)) + le32(std::uint32_t(l_.height)) + std::string(16, '\0'));
        streamList(true);
        streamList(false);
        if (l_.openDml) {
            const std::size_t odml = begin("LIST", "odml");
            put("dmlh", le32(std::uint32_t(l_.frames.size())) + std::string(244, '\0'));
            end(odml);
        }
        end(hdrl);
        // In the plain layout firstFrames and firstSound are ignored and all the chunks go into
        // the first form.
        const std::size_t firstFrames = l_.openDml ? l_.firstFrames : l_.frames.size();
        const std::size_t firstSound = l_.openDml ? l_.firstSound : l_.sound.size();
        // This has to run before "idx1" is written, because it collects the entries for it. The
        // second call below adds its entries too late to be written, which is why "idx1" covers
        // the first form alone.
        movi(0, firstFrames, 0, firstSound, 0);
        if (l_.idx1) {
            std::string index;
            for (const auto& entry : legacy_) {
                index += entry;
            }
            const std::size_t at = out_.size();
            put("idx1", index);
            // The overstated size goes in after the chunk is complete, and end() measures the real
            // length, so the enclosing form still has its true size.
            if (l_.idx1Size != 0) {
                patch32(out_, at + 4, l_.idx1Size);
            }
        }
        end(riff);
        if (l_.openDml) {
            const std::size_t avix = begin("RIFF", "AVIX");
            movi(firstFrames, l_.frames.size(), firstSound, l_.sound.size(), 1);
            end(avix);
        }
        return out_;
    }

private:
    std::uint32_t frameTotal() const
    {
        return l_.headerFrames != 0 ? l_.headerFrames : std::uint32_t(l_.frames.size());
    }

    std::size_t begin(const char* code, const char* type)
    {
        const std::size_t at = out_.size();
        // The size stays 0 until end() is called with the returned offset, which is that of the
        // four-character code.
        out_ += std::string(code, 4) + le32(0) + std::string(type, 4);
        return at;
    }

    void end(std::size_t at)
    {
        // The size leaves out the code and the size field itself. A list with nothing but its type
        // is 12 bytes long and gets 12 - 8 = 4.
        patch32(out_, at + 4, std::uint32_t(out_.size() - at - 8));
    }

    void put(const char* code, const std::string& data)
    {
        out_ += std::string(code, 4) + le32(std::uint32_t(data.size())) + data;
        // Chunks start at even offsets. The filler byte is not part of the stated size: a record
        // of 39 bytes says 39 and takes 48 bytes with its header.
        if (data.size() % 2 != 0) {
            out_ += '\0';
        }
    }

    void streamList(bool video)
    {
        const std::size_t strl = begin("LIST", "strl");
        std::uint32_t soundBytes = 0;
        for (const auto& chunk : l_.sound) {
            soundBytes += std::uint32_t(chunk.size());
        }
        if (video) {
            put("strh", "vids" + l_.handler + le32(0) + le32(0) + le32(0) + le32(1) + le32(25) + le32(0)
                            + le32(frameTotal()) + le32(0) + le32(0xFFFFFFFF) + le32(0) + std::string(8, '\0'));
            // The handler code serves twice, in the stream header and as the compression of the
            // format. The image size that follows is fixed to the 64 x 48 picture and does not
            // follow the layout's width and height.
            std::string format = le32(40) + le32(std::uint32_t(l_.width)) + le32(std::uint32_t(l_.height)) + le16(1)
                                 + le16(l_.bitCount) + l_.handler + le32(kWidth * kHeight * 2) + std::string(16, '\0');
            put("strf", format.substr(0, l_.videoFormatSize));
        } else {
            // The stream length is given in samples: ten chunks of 3200 bytes are 32000 bytes,
            // divided by 4 that is 8000. The divisor stays 4 even when a case changes sampleSize.
            put("strh", std::string("auds") + le32(0) + le32(0) + le32(0) + le32(0) + le32(l_.audioScale) + le32(l_.audioRate) + le32(0)
                            + le32(soundBytes / 4) + le32(0) + le32(0xFFFFFFFF) + le32(l_.sampleSize) + std::string(8, '\0'));
            std::string format = le16(l_.audioTag) + le16(2) + le32(8000) + le32(32000) + le16(4) + le16(l_.audioBits)
                                 + le16(22) + std::string(22, '\0');
            put("strf", format.substr(0, l_.audioFormatSize));
        }
        if (l_.openDml) {
            // Two entries, filled once the chunk indexes are written.
            const std::size_t at = out_.size();
            // There are two forms, each with superRepeat entries of 16 bytes. With 500 repeats
            // that is 1000 entries in 16000 bytes; superCount changes the stated count and not
            // this space.
            const std::uint32_t count = l_.superCount != 0 ? l_.superCount : 2 * l_.superRepeat;
            // The entries start 32 bytes after the chunk does: 8 for its header and 24 for the
            // fields before them (2 + 1 + 1 + 4 + 4 + 12). That offset is kept for chunkIndex to
            // write into.
            put("indx", le16(4) + std::string(1, '\0') + std::string(1, '\0') + le32(count)
                            + (video ? "00db" : "01wb") + std::string(12, '\0')
                            + std::string(32 * std::size_t(l_.superRepeat), '\0'));
            (video ? videoSuper_ : soundSuper_) = at + 8 + 24;
        }
        end(strl);
    }

    void chunkIndex(const char* code, const char* id, const std::vector<std::pair<std::size_t, std::uint32_t>>& entries,
                    std::size_t superSlot)
    {
        // Entries hold 32-bit distances from this 64-bit base, here the data of the first chunk,
        // so the first distance is 0. An empty list has no first chunk and takes 0.
        const std::uint64_t base = entries.empty() ? 0 : entries.front().first;
        std::string data = le16(2) + std::string(1, '\0') + std::string(1, '\1')
                           + le32(l_.chunkIndexCount != 0 ? l_.chunkIndexCount : std::uint32_t(entries.size())) + id
                           + le64(base) + le32(0);
        for (const auto& [position, size] : entries) {
            data += le32(std::uint32_t(position - base)) + le32(size);
        }
        const std::size_t at = out_.size();
        put(code, data);
        // The same index is entered superRepeat times in neighbouring slots. The stated size
        // includes the 8-byte chunk header, which data.size() leaves out.
        for (std::uint32_t i = 0; i < l_.superRepeat; ++i) {
            out_.replace(superSlot + 16 * i, 16, le64(at) + le32(std::uint32_t(data.size() + 8)) + le32(0));
        }
    }

    void movi(std::size_t frameBegin, std::size_t frameEnd, std::size_t soundBegin, std::size_t soundEnd, int part)
    {
        const std::size_t list = begin("LIST", "movi");
        // The "idx1" offsets count from the word "movi", which lies 8 bytes into the list. The
        // first chunk starts 12 bytes in, so its offset is 4.
        const std::size_t moviType = list + 8;
        std::vector<std::pair<std::size_t, std::uint32_t>> videoEntries;
        std::vector<std::pair<std::size_t, std::uint32_t>> soundEntries;
        // Sound and frames interleaved, one chunk each in turn.
        for (std::size_t f = frameBegin, s = soundBegin; f < frameEnd || s < soundEnd; ++f, ++s) {
            if (f < frameEnd) {
                const std::size_t at = out_.size();
                put("00db", l_.frames[f]);
                // A chunk index points at the data, past the 8-byte header, while the "idx1" entry
                // below points at the header itself.
                videoEntries.emplace_back(at + 8, std::uint32_t(l_.frames[f].size()));
                legacy_.push_back(std::string("00db") + le32(0x10) + le32(std::uint32_t(at - moviType))
                                  + le32(std::uint32_t(l_.frames[f].size())));
            }
            if (s < soundEnd) {
                const std::size_t at = out_.size();
                put("01wb", l_.sound[s]);
                soundEntries.emplace_back(at + 8, std::uint32_t(l_.sound[s].size()));
                legacy_.push_back(std::string("01wb") + le32(0x10) + le32(std::uint32_t(at - moviType))
                                  + le32(std::uint32_t(l_.sound[s].size())));
            }
        }
        // The chunk indexes are written before the list is closed, so its size counts them. Part 1
        // takes the slots behind those of part 0: with 500 repeats it starts 16 * 500 = 8000 bytes
        // further on.
        if (l_.openDml) {
            chunkIndex("ix00", "00db", videoEntries, videoSuper_ + 16 * part * l_.superRepeat);
            chunkIndex("ix01", "01wb", soundEntries, soundSuper_ + 16 * part * l_.superRepeat);
        }
        end(list);
    }

    // A reference and not a copy, so the layout must live until write() returns. A temporary
    // passed within one expression does.
    const AviLayout& l_;
    std::string out_;
    std::vector<std::string> legacy_;
    // Offsets in out_ of the first super index entry of each stream. They are set by streamList in
    // the large-file layout and used by movi.
    std::size_t videoSuper_ = 0;
    std::size_t soundSuper_ = 0;
};

// Ten "YUY2" frames of the test pattern and one second of 16-bit stereo sound in ten chunks.
struct Material {
    std::vector<std::string> frames;
    std::vector<std::string> sound;
    std::string samples;
};

Material material()
{
    const fs::path frames = workFolder() / "pattern.yuyv";
    const fs::path sound = workFolder() / "tone.s16";
    run("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 10 -f rawvideo -pix_fmt yuyv422 "
        + frames.string());
    run("ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 -ac 2 -f s16le "
        + sound.string());
    Material m;
    const std::string video = bytesOf(frames);
    const std::size_t frameBytes = std::size_t(kWidth) * kHeight * 2;
    for (std::size_t i = 0; i < 10; ++i) {
        // A frame takes 64 * 48 * 2 = 6144 bytes. If ffmpeg wrote too little, substr throws once a
        // start lies past the end, so later frames cannot silently come out empty.
        m.frames.push_back(video.substr(i * frameBytes, frameBytes));
    }
    m.samples = bytesOf(sound);
    for (std::size_t i = 0; i < 10; ++i) {
        // 3200 bytes are 800 stereo samples, a tenth of a second, so the ten chunks together equal
        // samples.
        m.sound.push_back(m.samples.substr(i * 3200, 3200));
    }
    return m;
}

fs::path writeFile(const std::string& name, const std::string& bytes)
{
    const fs::path path = workFolder() / name;
    TestSupport::writeText(path, bytes);
    return path;
}

std::string imageBytes(const Media::ImageBuffer& image)
{
    std::string bytes;
    // Two bytes a pixel, so this fits the "YUY2" pictures and no format of four bytes. Taking each
    // row by its pitch drops padding, which lets the result be compared with the packed source
    // frame.
    const std::size_t row = std::size_t(image.width) * 2;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        bytes.append(reinterpret_cast<const char*>(image.pixels.data) + std::size_t(y) * image.pitch, row);
    }
    return bytes;
}

std::string blockBytes(const Media::AudioBlockBuffer& block)
{
    std::string bytes;
    for (int i = 0; i < block.sampleCount; ++i) {
        for (int c = 0; c < 2; ++c) {
            // A 16-bit sample divided by 32768 fits a float exactly, so multiplying it back gives
            // the same sample and whole blocks can be compared for equality. Two channels are read
            // in any case, so the block must have both.
            const auto s = static_cast<std::int16_t>(std::lrint(block.getChannelData(c)[i] * 32768.0f));
            bytes += le16(std::uint16_t(s));
        }
    }
    return bytes;
}

std::string probeCounts(const fs::path& path)
{
    const fs::path out = workFolder() / "probe.txt";
    // The command is not passed to run(), whose own redirection comes last and would send the
    // counts to /dev/null. ffprobe prints one line for each stream.
    const std::string command = "ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "
                                + path.string() + " > " + out.string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    return bytesOf(out);
}

AviLayout largeFileLayout(const Material& m)
{
    AviLayout layout;
    layout.frames = m.frames;
    layout.sound = m.sound;
    layout.openDml = true;
    // Six frames and six sound chunks go into the first form, which leaves four of each for the
    // second.
    layout.firstFrames = 6;
    layout.firstSound = 6;
    return layout;
}

TEST_F(AviTest, LargeFileLayoutReadsThroughChunkIndexesIntoTheSecondForm)
{
    const Material m = material();
    std::string bytes = AviWriter(largeFileLayout(m)).write();
    const fs::path path = writeFile("large.avi", bytes);
    // A second program confirms that the crafted file is well formed, so a failure further down
    // points at the reader and not at the writer.
    EXPECT_EQ(probeCounts(path), "10\n10\n");
    const auto file = openAvi(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->frameCount, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(imageBytes(*file->readVideo(i)) == m.frames[i]) << "frame " << i;
    }
    EXPECT_TRUE(blockBytes(*file->readAudio(0)) == m.samples);

    // Without "odml" in the header list the chunk indexes are not used: "idx1"
    // serves, which covers the first form only.
    bytes.replace(bytes.find("odml"), 4, "odmX");
    const auto plain = openAvi(writeFile("plain.avi", bytes));
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->frameCount, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(imageBytes(*plain->readVideo(i)) == m.frames[i]) << "frame " << i;
    }
    // The block keeps its full second: six chunks of 3200 bytes come from the first form, and
    // 12800 zero bytes stand where the four chunks of the second would be.
    EXPECT_TRUE(blockBytes(*plain->readAudio(0)) == m.samples.substr(0, 6 * 3200) + std::string(4 * 3200, '\0'));
}

// Counts read from the file are cut to what their chunk holds.
TEST_F(AviTest, IndexCountsBeyondTheirChunkAreCut)
{
    const Material m = material();
    AviLayout large = largeFileLayout(m);
    // Multiplied by the 16 bytes of an entry, this count is 0 in 32 bits, so a bounds check done
    // in that width would accept it.
    large.superCount = 0x40000000;
    large.chunkIndexCount = 0x7FFFFFFF;
    const auto file = openAvi(writeFile("counts.avi", AviWriter(large).write()));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->frameCount, 10);
    // The last frame lies in the second form, so it is found when the second super index entry is
    // still read after the cut.
    EXPECT_TRUE(imageBytes(*file->readVideo(9)) == m.frames[9]);

    AviLayout legacy;
    legacy.frames = m.frames;
    legacy.sound = m.sound;
    legacy.idx1Size = 0x7FFFFFF0;
    const auto cut = openAvi(writeFile("idx1.avi", AviWriter(legacy).write()));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->frameCount, 10);
    EXPECT_TRUE(imageBytes(*cut->readVideo(9)) == m.frames[9]);
}

// A super index may list one chunk index many times: it is read once, so that
// the entries do not grow with the square of the file.
TEST_F(AviTest, ChunkIndexListedManyTimesIsReadOnce)
{
    const Material m = material();
    AviLayout large = largeFileLayout(m);
    // Each super index now has 1000 entries. Reading them all would give (6 + 4) * 500 = 5000
    // frames where 10 exist.
    large.superRepeat = 500;
    const auto file = openAvi(writeFile("repeated.avi", AviWriter(large).write()));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->videoIndex.size(), 10u);
    EXPECT_EQ(file->audioIndex.size(), 10u);
    EXPECT_EQ(file->frameCount, 10);
    EXPECT_TRUE(imageBytes(*file->readVideo(9)) == m.frames[9]);
    EXPECT_TRUE(blockBytes(*file->readAudio(0)) == m.samples);
}

struct HeaderCase {
    const char* name;
    const char* handler;  // empty: uncompressed
    std::uint16_t bitCount;
    std::int32_t width;
    std::int32_t height;
    std::int32_t pixelFormat;  // 0: the video is refused
};

// Besides unsupported depths the rows mark out two limits. Sides of 16384 pass and 16385 is
// refused. In frame size, 16384 x 8192 at 64 bits and 16384 x 16384 at 32 bits are both 1 GiB and
// open, while 16384 x 16384 at 64 bits is 2 GiB and does not.
const HeaderCase kHeaders[] = {
    {"RGB 24", "", 24, 64, 48, 88},
    {"RGB 32 stored top down", "", 32, 64, -48, 87},
    {"RGB 16", "", 16, 64, 48, 0},
    {"RGB 8", "", 8, 64, 48, 0},
    {"YUY2 16", "YUY2", 16, 64, 48, 107},
    {"YUY2 24", "YUY2", 24, 64, 48, 0},
    {"KT64 64", "KT64", 64, 64, 48, 11},
    {"WV64 64", "WV64", 64, 64, 48, 10},
    {"KT64 32", "KT64", 32, 64, 48, 0},
    {"KT64 depth whose frame size wraps", "KT64", 0xFFFF, 16384, 16384, 0},
    {"WV64 depth past 32 bits of size", "WV64", 0xFFFF, 4096, 4096, 0},
    {"WV64 depth 0", "WV64", 0, 64, 48, 0},
    {"KT64 at 16384 x 16384", "KT64", 64, 16384, 16384, 0},
    {"KT64 at 16384 x 8192", "KT64", 64, 16384, 8192, 11},
    {"RGB 32 at 16384 x 16384", "", 32, 16384, 16384, 87},
    {"RGB 24 wider than 16384", "", 24, 16385, 1, 0},
    {"YUY2 taller than 16384", "YUY2", 16, 2, -16385, 0},
    {"RGB 24 of width 0", "", 24, 0, 48, 0},
    {"codec picture taller than 16384", "MJPG", 24, 16, 16385, 0},
};

// Formats, depths and sizes of the stream header, checked in 64 bits before any
// buffer is sized by them: each case opens and reads in a child whose memory may
// grow by far less than the frames the refused headers claim. A stored chunk
// longer than its frame does not grow the shared buffer past the frame; frames
// far shorter than their picture stand for none.
TEST_F(AviTest, StreamHeadersWithinTheFrameBudget)
{
    for (const HeaderCase& c : kHeaders) {
        SCOPED_TRACE(c.name);
        const std::uint64_t rows = std::uint64_t(std::abs(std::int64_t(c.height)));
        // Rows are rounded up to four bytes, as stored pictures have them: 16385 pixels of 24 bits
        // are 49155 bytes and become 49156. The height is made positive in 64 bits, since a
        // negative one means rows stored top down.
        const std::uint64_t frameBytes = ((std::uint64_t(std::uint32_t(c.width)) * c.bitCount / 8 + 3) & ~3ull) * rows;
        // Accepted pictures under 1 MiB are stored whole, with 4096 bytes too many, and are read
        // back. The others start from a 64-byte chunk and are opened without reading a frame.
        const bool small = c.pixelFormat != 0 && frameBytes < (1u << 20);
        AviLayout layout;
        layout.handler = *c.handler != '\0' ? std::string(c.handler, 4) : std::string(4, '\0');
        layout.bitCount = c.bitCount;
        layout.width = c.width;
        layout.height = c.height;
        layout.frames = {std::string(small ? frameBytes + 4096 : 64, '\x5A')};
        std::string bytes = AviWriter(layout).write();
        const fs::path path = writeFile("header.avi", bytes);
        if (!small && frameBytes <= 0xFFFFFFFFu) {
            // A large frame stored whole: the index gives its size and the file grows
            // sparse to hold it, so that the frame counts as present.
            const std::size_t entry = bytes.rfind("idx1") + 8;
            // The size is the last of the four fields in a 16-byte entry. With one frame and no
            // sound, the first entry is that frame's. The condition above exists because this
            // field cannot state more than 32 bits.
            patch32(bytes, entry + 12, std::uint32_t(frameBytes));
            TestSupport::writeText(path, bytes);
            fs::resize_file(path, bytes.size() + frameBytes);
        }
        // A failed expectation inside the child would not reach this process, so it answers by
        // code: 1 for a wrong decision or pixel format, 2 for a missing or wrongly sized picture,
        // 3 for a buffer that grew too far.
        const int code = TestSupport::runChildWithAddressSpace(std::uint64_t(256) << 20, [&] {
            const auto file = openAvi(path);
            const bool video = file != nullptr && (file->flags & Plugin::InputFile::HasVideo) != 0;
            if (video != (c.pixelFormat != 0) || (video && file->pixelFormat != c.pixelFormat)) {
                return 1;
            }
            if (video && small) {
                const auto image = file->readVideo(0);
                if (image == nullptr || image->width != std::uint32_t(c.width) || image->height != rows) {
                    return 2;
                }
                // The limit is the frame rounded up to 32 bytes. For 64 x 48 at 24 bits that is
                // 9216, while the stored chunk has 13312, so a buffer sized by the chunk would be
                // noticed.
                if (Cache::videoInputBuffer->bytes.capacity > ((frameBytes + 31) & ~31ull)) {
                    return 3;
                }
            }
            return 0;
        });
        EXPECT_EQ(code, 0);
    }
}

// Stored frames that all hold less than half their picture stand for none, as with
// the image readers; one frame of half a picture keeps the stream.
TEST_F(AviTest, StoredFramesFarShorterThanTheirPictureAreRefused)
{
    const Material m = material();
    // A picture has 6144 bytes, so half is 3072. The cases stand on both sides of it: a frame of
    // 3072 bytes keeps the stream, 3071 does not, and one whole frame is enough beside two short
    // ones.
    const std::size_t half = m.frames[0].size() / 2;
    const struct {
        std::vector<std::string> frames;
        bool video;
    } cases[] = {
        {{m.frames[0].substr(0, half)}, true},
        {{m.frames[0].substr(0, half - 1), m.frames[1].substr(0, 16)}, false},
        {{"", m.frames[1].substr(0, half - 1), m.frames[2]}, true},
        {{"", ""}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        AviLayout layout;
        layout.frames = c.frames;
        const auto file = openAvi(writeFile("short.avi", AviWriter(layout).write()));
        // These files have no sound chunks, and once the video is refused the file is expected not
        // to open at all.
        EXPECT_EQ(file != nullptr, c.video);
    }
}

// flags is the expected result: 1 for video, 2 for sound, 3 for both. The members with defaults
// describe valid 16-bit stereo, so a row names them just where it departs from that.
struct FormatCase {
    const char* name;
    std::uint32_t videoFormatSize;
    std::uint32_t audioFormatSize;
    std::uint16_t audioTag;
    std::uint32_t flags;
    std::uint16_t audioBits = 16;
    std::uint32_t sampleSize = 4;
    std::uint32_t audioScale = 4;
    std::uint32_t audioRate = 32000;
};

// A format record shorter than what the reader takes from it drops its stream,
// as does sound the reader cannot give; the other stream still opens.
TEST_F(AviTest, ShortFormatRecordsDropTheirStream)
{
    const Material m = material();
    const FormatCase cases[] = {
        {"whole records", 40, 16, 1, 3},
        {"video record of 39 bytes", 39, 16, 1, 2},
        {"audio record of 15 bytes", 40, 15, 1, 1},
        {"18-byte record with cbSize", 40, 18, 1, 3},
        {"extensible record of 39 bytes", 40, 39, 0xFFFE, 1},
        {"extensible record of another sub-format", 40, 40, 0xFFFE, 1},
        {"8-bit PCM", 40, 16, 1, 1, 8},
        {"sample size 0", 40, 16, 1, 1, 16, 0},
        // No position in the stream could be found: every block would be its first second.
        {"rate and scale 0", 40, 16, 1, 1, 16, 4, 0, 0},
        {"scale 0", 40, 16, 1, 1, 16, 4, 0, 32000},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        AviLayout layout;
        layout.frames = m.frames;
        layout.sound = m.sound;
        layout.videoFormatSize = c.videoFormatSize;
        layout.audioFormatSize = c.audioFormatSize;
        layout.audioTag = c.audioTag;
        layout.audioBits = c.audioBits;
        layout.sampleSize = c.sampleSize;
        layout.audioScale = c.audioScale;
        layout.audioRate = c.audioRate;
        const auto file = openAvi(writeFile("format.avi", AviWriter(layout).write()));
        // Each row spoils at most one stream, so the file has to open with the other one.
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->flags, c.flags);
    }
}

// Without a codec an empty frame shows the nearest earlier frame with data, a
// short one is completed with zero bytes, and with no data before it the frame is black.
TEST_F(AviTest, EmptyAndShortStoredFrames)
{
    const Material m = material();
    AviLayout layout;
    layout.frames = {m.frames[0], m.frames[1], "", m.frames[3].substr(0, 1000), m.frames[4]};
    const auto file = openAvi(writeFile("gaps.avi", AviWriter(layout).write()));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->frameCount, 5);
    // The order of reads matters: a whole frame goes through the shared buffer before the empty
    // and the short one, so bytes left over from it would show up in their comparison.
    EXPECT_TRUE(imageBytes(*file->readVideo(4)) == m.frames[4]);
    EXPECT_TRUE(imageBytes(*file->readVideo(2)) == m.frames[1]);
    EXPECT_TRUE(imageBytes(*file->readVideo(3)) == m.frames[3].substr(0, 1000) + std::string(m.frames[3].size() - 1000, '\0'));

    layout.frames = {"", m.frames[1]};
    const auto empty = openAvi(writeFile("empty.avi", AviWriter(layout).write()));
    ASSERT_NE(empty, nullptr);
    std::string black;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        // Each pixel takes two bytes, a brightness of 16 and a neutral colour value of 128, which
        // is black in this format. All zero bytes would show as green.
        black += "\x10\x80";
    }
    // The shared buffer still holds the other file's frame; none of it shows.
    EXPECT_TRUE(imageBytes(*empty->readVideo(0)) == black);
    EXPECT_TRUE(imageBytes(*empty->readVideo(1)) == m.frames[1]);
}

std::vector<std::string> allFrames(AviFileInput& file)
{
    std::vector<std::string> frames;
    for (int i = 0; i < file.frameCount; ++i) {
        const auto image = file.readVideo(i);
        // The bytes are copied out because the next readVideo may reuse the shared buffer. Row
        // padding is copied as well, so the results suit comparison between files of the same
        // format. Every frame has to give a picture, as null is not checked.
        frames.emplace_back(reinterpret_cast<const char*>(image->pixels.data), image->pixels.size);
    }
    return frames;
}

std::uint32_t read32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    // memcpy is used because a field can lie at an address not aligned for a 32-bit read. The
    // value comes out right on a little-endian host.
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// "idx1" offsets from "movi" (as ffmpeg writes them), absolute offsets, and no
// "idx1" at all (the "movi" walk) give the same frames and sound.
TEST_F(AviTest, IndexKindsGiveTheSameFrames)
{
    const fs::path path = makeFile({"IndexKinds", "-c:v mpeg4 -g 5 -q:v 4", "yuyv422", 107, 2, "pcm_s16le", 2});
    const auto original = openAvi(path);
    ASSERT_NE(original, nullptr);
    const std::vector<std::string> frames = allFrames(*original);
    const std::string sound = blockBytes(*original->readAudio(0));

    const std::string bytes = bytesOf(path);
    const std::size_t moviType = bytes.find("movi");
    // The search runs from the end because the index follows the frame data, in which the same
    // four bytes could turn up by chance.
    const std::size_t idx1 = bytes.rfind("idx1");
    ASSERT_NE(moviType, std::string::npos);
    ASSERT_NE(idx1, std::string::npos);
    std::string absolute = bytes;
    const std::uint32_t size = read32At(bytes, idx1 + 4);
    ASSERT_GT(size, 0u);
    for (std::size_t at = idx1 + 8; at + 16 <= idx1 + 8 + size; at += 16) {
        // The offset is the third field of an entry. Adding the position of "movi" turns an offset
        // of 4 into the place of the first chunk in the file.
        patch32(absolute, at + 8, read32At(bytes, at + 8) + std::uint32_t(moviType));
    }
    std::string walked = bytes;
    // Renaming the chunk keeps its length, so everything else stays in place and the reader merely
    // finds no index.
    walked.replace(idx1, 4, "JUNK");

    for (const auto& [name, variant] : {std::pair{"absolute", absolute}, std::pair{"walked", walked}}) {
        SCOPED_TRACE(name);
        const auto file = openAvi(writeFile(std::string(name) + ".avi", variant));
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(allFrames(*file) == frames);
        EXPECT_TRUE(blockBytes(*file->readAudio(0)) == sound);
    }
}

// The frame after the last one decoded continues the decoder; any other frame
// decodes from its key frame (every fifth).
TEST_F(AviTest, DecodeOrderContinuesOrStartsFromTheKeyFrame)
{
    const fs::path path = makeFile({"DecodeOrder", "-c:v mpeg4 -g 5 -q:v 4", "yuyv422", 107, 2, "pcm_s16le", 2});
    const auto file = openAvi(path);
    ASSERT_NE(file, nullptr);
    struct Step {
        std::int32_t frame;
        std::uint64_t packets;
    };
    // Key frames are 0, 5, 10, 15 and 20. Frame 9 needs packets 5 to 9, then 10, 11 and 12 take
    // one each. Asking for 12 again does not continue, so it restarts at 10 and takes three. Frame
    // 3 starts from 0, and 4 continues. Frame 30 lies past the end and gives frame 24, decoded
    // from 20 with five packets.
    const Step steps[] = {{9, 5}, {10, 1}, {11, 1}, {12, 1}, {12, 3}, {3, 4}, {4, 1}, {24, 5}, {30, 5}};
    const std::string reference = referenceFrames(path, "yuyv422");
    for (const Step& step : steps) {
        // The counter is set back before each step, so it shows the packets of that one read.
        Platform::Codec::resetVideoPacketsDecoded();
        const auto image = file->readVideo(step.frame);
        EXPECT_EQ(Platform::Codec::videoPacketsDecoded(), step.packets) << "frame " << step.frame;
        EXPECT_LE(frameDifference(*image, reference, std::size_t(std::min(step.frame, 24)), false), 2);
    }
}

TEST_F(AviTest, AudioBlocksDirectAndDecoded)
{
    // Three and a half seconds of 16-bit stereo: block 3 starts three seconds in
    // and its second half is silence.
    const fs::path pcm = workFolder() / "long.avi";
    run("ffmpeg -v error -y -f lavfi -i sine=frequency=300:sample_rate=8000:duration=3.5 -ac 2 -c:a pcm_s16le "
        + pcm.string());
    const std::vector<std::int16_t> pcmSamples = referenceSamples(pcm);
    ASSERT_EQ(pcmSamples.size(), 28000u * 2);
    const auto pcmFile = openAvi(pcm);
    ASSERT_NE(pcmFile, nullptr);
    EXPECT_EQ(pcmFile->flags, 2u);
    const auto third = blockSamples(*pcmFile->readAudio(3), "pcm_s16le", 2);
    ASSERT_EQ(third.size(), 16000u);
    // Block 3 starts at value 3 * 16000 = 48000 of the 56000 there are, which leaves 8000 values,
    // or half a block, before the silence.
    EXPECT_TRUE(std::equal(third.begin(), third.begin() + 8000, pcmSamples.begin() + 48000));
    EXPECT_TRUE(std::all_of(third.begin() + 8000, third.end(), [](std::int16_t s) { return s == 0; }));

    // Decoded sound: blocks 0, 1, 2 continue the decoder, block 5 starts again
    // inside a compressed block and still lands on its first sample.
    const fs::path adpcm = workFolder() / "adpcm.avi";
    run("ffmpeg -v error -y -f lavfi -i sine=frequency=300:sample_rate=8000:duration=6 -ac 2 -c:a adpcm_ima_wav "
        + adpcm.string());
    const std::vector<std::int16_t> adpcmSamples = referenceSamples(adpcm);
    ASSERT_GE(adpcmSamples.size(), 48000u * 2);
    const auto adpcmFile = openAvi(adpcm);
    ASSERT_NE(adpcmFile, nullptr);
    // Block 4 comes after 5 to make the reader go backwards, which the decoder cannot do by
    // continuing.
    for (const std::int32_t block : {0, 1, 2, 5, 4}) {
        const auto samples = blockSamples(*adpcmFile->readAudio(block), "adpcm_ima_wav", 2);
        ASSERT_EQ(samples.size(), 16000u);
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), adpcmSamples.begin() + block * 16000))
            << "block " << block;
    }
}

void faultingHook()
{
    qvFixtureWrite(nullptr, 1);
}

// A decoder that faults inside the guard becomes an error naming the layer
// call and the place; the decoder is abandoned and other files still read.
TEST_F(AviTest, FaultingDecoderGivesTheErrorAndTheNextFileReads)
{
    const fs::path path = makeFile({"Faulting", "-c:v mjpeg -q:v 4", "bgra", 87, 2, "adpcm_ima_wav", 2});
    const auto file = openAvi(path);
    ASSERT_NE(file, nullptr);
    Platform::Codec::setBeforeDecodeHook(faultingHook);
    const std::string video = TestSupport::messageOf([&] { file->readVideo(0); });
    const std::string audio = TestSupport::messageOf([&] { file->readAudio(0); });
    // The hook is removed before the results are checked, so that a fatal assertion cannot leave
    // it in place for later tests, and so that the second file decodes normally.
    Platform::Codec::setBeforeDecodeHook(nullptr);
    EXPECT_THAT(video, testing::StartsWith("codec::VideoDecoder::decode() structured exception"));
    EXPECT_THAT(video, HasSubstr("libqv_fault_fixture.so"));
    EXPECT_THAT(video, HasSubstr("[Place]\nMedia::VideoDecompressor::decode()"));
    EXPECT_THAT(audio, testing::StartsWith("codec::AudioDecoder::decode() structured exception"));
    EXPECT_THAT(audio, HasSubstr("[Place]\nMedia::AudioDecompressor::decode()"));
    // The abandoned decoders give no more pictures and only silence, and raise nothing.
    EXPECT_EQ(TestSupport::messageOf([&] { EXPECT_EQ(file->readVideo(1), nullptr); }), "no error");
    EXPECT_EQ(TestSupport::messageOf([&] {
                  const auto block = file->readAudio(0);
                  // A fatal assertion in the lambda leaves the lambda alone; it also keeps the
                  // next line from using a null block.
                  ASSERT_NE(block, nullptr);
                  const float* left = block->getChannelData(0);
                  EXPECT_TRUE(std::all_of(left, left + block->sampleCount, [](float v) { return v == 0.0f; }));
              }),
              "no error");

    // The same path is opened anew, which gives a file object with decoders of its own while the
    // one with the abandoned decoders still exists.
    const auto next = openAvi(path);
    ASSERT_NE(next, nullptr);
    const std::string reference = referenceFrames(path, "bgra");
    EXPECT_LE(frameDifference(*next->readVideo(3), reference, 3, false), 2);
}

}  // namespace
