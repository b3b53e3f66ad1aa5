/*
 * Compares the audio and video decoders with ffmpeg, which the tests run as a command to make both
 * the encoded input and the reference output. Helpers build the format records that the decoders
 * are opened with and read the produced files back as byte strings. A video decoder is opened,
 * probed with a frame to learn its layout, asked which outputs it accepts, begun with one of them
 * and only then given frames to decode. The audio tests open a decoder and feed it data, checking
 * how many bytes it used. The last test needs no reference picture, as it computes the expected
 * colours itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codec/AudioDecoder.h"
#include "platform/codec/VideoDecoder.h"

namespace {

namespace fs = std::filesystem;
using Platform::Codec::AudioDecoder;
using Platform::Codec::VideoDecoder;

// On a little-endian machine this is the value that fourCc returns for "YUY2".
constexpr std::uint32_t kYuy2 = 0x32595559;

// The files stay after a test and are overwritten by the next run. Tests share the folder, so
// names must differ wherever one test's file must not replace another's.
fs::path folder()
{
    const char* home = std::getenv("HOME");
    fs::path path = fs::path(home != nullptr ? home : "/tmp") / "codec";
    fs::create_directories(path);
    return path;
}

std::string bytesOf(const fs::path& path)
{
    // A file that cannot be opened gives an empty string, which the callers notice by its size or
    // by a failed decode.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A failed ASSERT returns from this helper only; the calling test is marked as failed but goes on
// with whatever files exist.
void run(const std::string& command)
{
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

std::string waveFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t align,
                       std::uint16_t bits)
{
    // The last two bytes, the size of any extra data, stay zero.
    std::string record(18, '\0');
    const std::uint32_t bytesPerSecond = rate * align;
    std::memcpy(&record[0], &tag, 2);
    std::memcpy(&record[2], &channels, 2);
    std::memcpy(&record[4], &rate, 4);
    std::memcpy(&record[8], &bytesPerSecond, 4);
    std::memcpy(&record[12], &align, 2);
    std::memcpy(&record[14], &bits, 2);
    return record;
}

// Builds the 40-byte bitmap header with the codec's four characters at offset 16. The fields not
// written here stay zero.
std::string bitmapHeader(std::int32_t width, std::int32_t height, std::uint16_t bits, const char* code)
{
    std::string header(40, '\0');
    const std::uint32_t size = 40;
    const std::uint16_t planes = 1;
    std::memcpy(&header[0], &size, 4);
    std::memcpy(&header[4], &width, 4);
    std::memcpy(&header[8], &height, 4);
    std::memcpy(&header[12], &planes, 2);
    std::memcpy(&header[14], &bits, 2);
    std::memcpy(&header[16], code, 4);
    return header;
}

// The pointer is valid only while the string lives unchanged, so callers keep the string in a
// local and never pass a temporary.
const std::uint8_t* bytes(const std::string& text)
{
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

std::uint32_t fourCc(const char* code)
{
    std::uint32_t value = 0;
    std::memcpy(&value, code, 4);
    return value;
}

TEST(CodecAudioDecoderTest, FindsDecodersByTagAndRefusesUnknownOrShortRecords)
{
    EXPECT_TRUE(AudioDecoder::hasDecoder(0x11));  // IMA ADPCM
    EXPECT_TRUE(AudioDecoder::hasDecoder(0x02));  // MS ADPCM
    EXPECT_FALSE(AudioDecoder::hasDecoder(0xBEEF));
    AudioDecoder decoder;
    const std::string unknown = waveFormat(0xBEEF, 2, 8000, 4, 16);
    EXPECT_FALSE(decoder.open(bytes(unknown), std::uint32_t(unknown.size())));
    const std::string ima = waveFormat(0x11, 2, 8000, 1024, 4);
    // The record itself is complete; only the stated length is too short, as 15 bytes end inside
    // the bit depth at offset 14.
    EXPECT_FALSE(decoder.open(bytes(ima), 15));
    EXPECT_FALSE(decoder.isOpen());
}

// Our own loop makes the 16-bit samples: rounded to nearest, saturated.
TEST(CodecAudioDecoderTest, FloatSamplesAreRoundedAndSaturated)
{
    // Tag 3 is float PCM: one channel, 4 bytes a frame, 32 bits.
    const std::string record = waveFormat(3, 1, 8000, 4, 32);
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(bytes(record), std::uint32_t(record.size())));
    // Samples are scaled by 32768: 0.5 gives 16384, while 1.5 would give 49152 and is held at
    // 32767. The last four test the rounding: 0.75 of a step becomes 1, 0.25 becomes 0 and 32767.4
    // becomes 32767.
    const float in[] = {0.5f, -1.0f, 1.5f, -1.5f, 0.75f / 32768, -0.75f / 32768, 0.25f / 32768, 32767.4f / 32768};
    const std::int16_t expected[] = {16384, -32768, 32767, -32768, 1, -1, 0, 32767};
    std::string data(reinterpret_cast<const char*>(in), sizeof(in));
    std::vector<std::int16_t> out;
    std::uint32_t used = 0;
    ASSERT_EQ(decoder.decode(bytes(data), std::uint32_t(data.size()), used, out), 0);
    EXPECT_EQ(used, data.size());
    EXPECT_EQ(out, std::vector<std::int16_t>(std::begin(expected), std::end(expected)));
}

// Without a parser only whole blocks are decoded; a partial block is left to the caller.
TEST(CodecAudioDecoderTest, WholeBlocksOnlyWithoutAParser)
{
    const fs::path wav = folder() / "ima.wav";
    const fs::path reference = folder() / "ima.s16";
    run("ffmpeg -v error -y -f lavfi -i sine=frequency=500:sample_rate=8000:duration=1 -ac 2 -c:a adpcm_ima_wav "
        + wav.string());
    run("ffmpeg -v error -y -i " + wav.string() + " -f s16le " + reference.string());
    const std::string file = bytesOf(wav);
    // A chunk is a four-letter name, a 4-byte size and then its content, so the content starts 8
    // bytes after the name.
    const std::size_t fmt = file.find("fmt ");
    const std::size_t data = file.find("data");
    ASSERT_NE(fmt, std::string::npos);
    ASSERT_NE(data, std::string::npos);
    std::uint32_t fmtSize = 0;
    std::memcpy(&fmtSize, &file[fmt + 4], 4);
    const std::string record = file.substr(fmt + 8, fmtSize);
    std::uint16_t align = 0;
    // The block size lies at offset 12 of the format record; one block is the smallest piece that
    // can be decoded alone.
    std::memcpy(&align, &record[12], 2);
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(bytes(record), std::uint32_t(record.size())));
    // Three blocks are enough for one call with a block and a half and a second call with the
    // remaining two.
    const std::string stream = file.substr(data + 8, std::size_t(align) * 3);
    std::vector<std::int16_t> out;
    std::uint32_t used = 0;
    ASSERT_EQ(decoder.decode(bytes(stream), align + align / 2, used, out), 0);
    // The half block was offered but not used, so the next call starts again at the second block.
    EXPECT_EQ(used, align);
    const std::string ref = bytesOf(reference);
    const std::size_t perBlock = out.size();
    ASSERT_GT(perBlock, 0u);
    EXPECT_EQ(std::memcmp(out.data(), ref.data(), perBlock * 2), 0);
    ASSERT_EQ(decoder.decode(bytes(stream) + align, 2 * align, used, out), 0);
    EXPECT_EQ(used, 2u * align);
    // The second call appended its samples to those of the first, whereas its used count covers
    // that call alone. The whole output can therefore be compared with the start of the reference.
    ASSERT_EQ(out.size(), 3 * perBlock);
    EXPECT_EQ(std::memcmp(out.data(), ref.data(), out.size() * 2), 0);
}

// What a decoder needs for one picture: the header to open it with and the bytes of a single
// encoded frame.
struct Picture {
    std::string header;
    std::string frame;
};

Picture picture(const char* name, const std::string& encode, const char* code, int width = 64, int height = 48)
{
    const fs::path out = folder() / name;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The size goes into the source filter and into the header alike, so the two always agree.
    run("ffmpeg -v error -y -f lavfi -i testsrc2=size=" + size + " -frames:v 1 " + encode + " " + out.string());
    return {bitmapHeader(width, height, 24, code), bytesOf(out)};
}

// ffmpeg's rows of its input (options and name), top-down.
std::string reference(const char* name, const std::string& input, const char* pixelFormat)
{
    // The added ending keeps the reference from overwriting the encoded file of the same name.
    const fs::path out = folder() / (std::string(name) + ".raw");
    run("ffmpeg -v error -y " + input + " -frames:v 1 -f rawvideo -pix_fmt " + std::string(pixelFormat) + " " + out.string());
    return bytesOf(out);
}

// The largest difference of a byte from ffmpeg's rows, which lie top-down;
// 32-bit rows of the target lie bottom-up.
int worstDifference(const std::vector<std::uint8_t>& target, const std::string& ref, std::uint32_t stride, int height,
                    bool yuy2)
{
    int worst = 0;
    for (int y = 0; y < height; ++y) {
        // With 48 rows, the reference's row 0 is compared with row 47 of a 32-bit target, but with
        // row 0 of a "YUY2" one.
        const int row = yuy2 ? y : height - 1 - y;
        for (std::uint32_t x = 0; x < stride; ++x) {
            const int ours = target[std::size_t(row) * stride + x];
            // Plain char may be signed, and without the cast a byte of 200 would count as -56.
            const int theirs = static_cast<std::uint8_t>(ref[std::size_t(y) * stride + x]);
            worst = std::max(worst, std::abs(ours - theirs));
        }
    }
    return worst;
}

// "YUY2" for Y'CbCr layouts without alpha and without a stated matrix, 32 bits for every
// other one, never 24; 32-bit rows lie bottom-up and keep straight alpha.
TEST(CodecVideoDecoderTest, OutputLayoutFollowsTheProbedPicture)
{
    struct Case {
        const char* name;
        const char* encode;
        const char* code;
        bool yuy2;
    };
    // The two PNG cases differ in alpha: the second has an alpha that changes across the picture,
    // so premultiplied colours would show as a difference.
    const Case cases[] = {
        {"frame.m4v", "-c:v mpeg4 -q:v 2 -f m4v", "FMP4", true},
        {"frame.png", "-c:v png -pix_fmt rgb24 -f image2", "MPNG", false},
        {"alpha.png", "-vf format=rgba,geq=r=X*4:g=Y*5:b=128:a=X*3 -c:v png -pix_fmt rgba -f image2", "MPNG", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = picture(c.name, c.encode, c.code);
        VideoDecoder decoder;
        ASSERT_TRUE(decoder.open(fourCc(c.code), bytes(p.header), 40));
        EXPECT_FALSE(decoder.accepts(kYuy2, 16));  // nothing before a frame
        // Probing shows the decoder the frame's layout, which the answers of accepts below depend
        // on.
        ASSERT_EQ(decoder.probe(bytes(p.frame), std::uint32_t(p.frame.size())), 0);
        EXPECT_EQ(decoder.accepts(kYuy2, 16), c.yuy2);
        EXPECT_EQ(decoder.accepts(0, 32), !c.yuy2);
        EXPECT_FALSE(decoder.accepts(0, 24));
        // 64 pixels take 2 bytes each in "YUY2" and 4 in the 32-bit layout.
        const std::uint32_t stride = c.yuy2 ? 128 : 256;
        ASSERT_TRUE(decoder.begin(c.yuy2 ? kYuy2 : 0, c.yuy2 ? 16 : 32, stride));
        // The fill value makes untouched bytes recognisable after the empty packet.
        std::vector<std::uint8_t> target(stride * 48, 0xCD);
        // An empty packet is not sent and leaves the target as it was.
        ASSERT_EQ(decoder.decode(nullptr, 0, true, target.data()), 0);
        EXPECT_EQ(target[0], 0xCD);
        ASSERT_EQ(decoder.decode(bytes(p.frame), std::uint32_t(p.frame.size()), false, target.data()), 0);
        const std::string ref = reference(c.name, "-i " + (folder() / c.name).string(), c.yuy2 ? "yuyv422" : "bgra");
        ASSERT_EQ(ref.size(), target.size());
        // PNG pixels must match exactly; the Y'CbCr picture may differ by 2 a byte.
        EXPECT_LE(worstDifference(target, ref, stride, 48, c.yuy2), c.yuy2 ? 2 : 0);
    }
}

// Rows that are no whole number of the scaler's vector blocks: the picture is
// ffmpeg's, and nothing past the target's last row is written. A lossless frame
// is its source, which ffmpeg converts for the reference.
TEST(CodecVideoDecoderTest, RowsOfAnyWidthStayWithinTheTarget)
{
    struct Case {
        const char* name;
        const char* layout;
        int width;
        int height;
        bool yuy2;
    };
    // The rows are 200, 56 and 1208 bytes long, none of them a multiple of 16. The layouts with
    // alpha ask for the 32-bit output, the one without for "YUY2".
    const Case cases[] = {
        {"w100.ffv1", "yuv422p", 100, 6, true},
        {"w14.ffv1", "yuva420p", 14, 4, false},
        {"w302.ffv1", "yuva420p", 302, 6, false},
    };
    constexpr std::size_t kTail = 256;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = picture(c.name, std::string("-c:v ffv1 -level 1 -f rawvideo -pix_fmt ") + c.layout, "FFV1",
                                  c.width, c.height);
        VideoDecoder decoder;
        ASSERT_TRUE(decoder.open(fourCc("FFV1"), bytes(p.header), 40));
        ASSERT_EQ(decoder.probe(bytes(p.frame), std::uint32_t(p.frame.size())), 0);
        const std::uint32_t stride = std::uint32_t(c.width) * (c.yuy2 ? 2 : 4);
        ASSERT_TRUE(decoder.begin(c.yuy2 ? kYuy2 : 0, c.yuy2 ? 16 : 32, stride));
        const std::size_t size = std::size_t(stride) * c.height;
        // The extra bytes belong to the buffer, so a write past the picture is counted below
        // instead of damaging other memory.
        std::vector<std::uint8_t> target(size + kTail, 0xCD);
        ASSERT_EQ(decoder.decode(bytes(p.frame), std::uint32_t(p.frame.size()), false, target.data()), 0);
        // The whole tail must still hold the fill value.
        EXPECT_EQ(std::count(target.begin() + std::ptrdiff_t(size), target.end(), 0xCD), std::ptrdiff_t(kTail));
        // Drops the tail so that the size matches the reference.
        target.resize(size);
        const std::string source = "-f lavfi -i testsrc2=size=" + std::to_string(c.width) + "x"
                                   + std::to_string(c.height) + ",format=" + c.layout;
        const std::string ref = reference(c.name, source, c.yuy2 ? "yuyv422" : "bgra");
        ASSERT_EQ(ref.size(), target.size());
        EXPECT_LE(worstDifference(target, ref, stride, c.height, c.yuy2), c.yuy2 ? 2 : 0);
    }
}

// Y'CbCr to R'G'B' bytes by the matrix's luma weights, in limited or full range.
struct LumaWeights {
    // The weights of red and blue in luma; green has the rest, 1 - kr - kb.
    double kr;
    double kb;
};
constexpr LumaWeights kBt601{0.299, 0.114};
constexpr LumaWeights kBt709{0.2126, 0.0722};

// Undoes the Y'CbCr encoding in floating point. In limited range with BT.601 weights, the block
// 81, 90, 240 has luma 65 / 219 = 0.297 and red difference 112 / 224 = 0.5. Red is then 0.297 +
// 1.402 * 0.5 = 0.998 or 254, while green and blue come out just below 0 and are clamped, which
// gives a plain red.
std::array<int, 3> toRgb(int y, int cb, int cr, LumaWeights m, bool full)
{
    // Limited range puts black at 16 and white at 235, a span of 219; chroma spans 224 around 128.
    const double l = full ? y / 255.0 : (y - 16) / 219.0;
    const double pb = (cb - 128) / (full ? 255.0 : 224.0);
    const double pr = (cr - 128) / (full ? 255.0 : 224.0);
    const double r = l + 2.0 * (1.0 - m.kr) * pr;
    const double b = l + 2.0 * (1.0 - m.kb) * pb;
    // Luma is the weighted sum of the three colours, so with red and blue known the rest of it
    // belongs to green.
    const double g = (l - m.kr * r - m.kb * b) / (1.0 - m.kr - m.kb);
    // Clamping comes before rounding, as saturated blocks can land slightly outside 0 to 1.
    const auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return {byte(r), byte(g), byte(b)};
}

// Eight flat blocks side by side: saturated colours, grey and a dark tone.
constexpr std::array<std::array<int, 3>, 8> kBlocks{{{81, 90, 240},
                                                    {145, 54, 34},
                                                    {41, 240, 110},
                                                    {210, 16, 146},
                                                    {170, 166, 16},
                                                    {106, 202, 222},
                                                    {128, 128, 128},
                                                    {60, 100, 160}}};

// A decoder that states its matrix hands over RGB converted by it, whatever the height; one that
// states nothing keeps "YUY2", which the upload reads by the height (BT.709 from 720 lines up).
TEST(CodecVideoDecoderTest, StatedMatricesAndRangesGiveTheDecodersPicture)
{
    struct Case {
        const char* name;
        int width;
        int height;
        const char* input;   // the layout the block values are given in
        const char* encode;  // one frame as an elementary stream
        const char* code;
        LumaWeights matrix;  // stated, or the one the height picks
        bool full;
        bool yuy2;
    };
    // The stated matrices oppose the height rule: BT.601 comes with 720 lines and BT.709 with 360.
    // A decoder that ignored the statement and went by the height would give visibly different
    // colours. The two unstated cases have one height on each side of the limit.
    const Case cases[] = {
        {"BT.601 full (JPEG)", 1280, 720, "yuvj444p", "-c:v mjpeg -q:v 1 -pix_fmt yuvj422p -f mjpeg", "MJPG", kBt601,
         true, false},
        {"BT.601 limited", 1280, 720, "yuv444p",
         "-c:v libx264 -qp 0 -tune zerolatency -pix_fmt yuv444p -colorspace smpte170m -color_range tv -f h264", "H264",
         kBt601, false, false},
        {"BT.709 limited", 640, 360, "yuv444p",
         "-c:v libx264 -qp 0 -tune zerolatency -pix_fmt yuv444p -colorspace bt709 -color_range tv -f h264", "H264",
         kBt709, false, false},
        {"unstated, 360 lines", 640, 360, "yuv444p", "-c:v ffv1 -level 1 -pix_fmt yuv422p -f rawvideo", "FFV1", kBt601,
         false, true},
        {"unstated, 720 lines", 1280, 720, "yuv444p", "-c:v ffv1 -level 1 -pix_fmt yuv422p -f rawvideo", "FFV1",
         kBt709, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = c.width;
        const int h = c.height;
        // The widths divide evenly by eight, into blocks of 160 or 80 pixels, so x / blockWidth
        // below stays within 0 to 7.
        const int blockWidth = w / int(kBlocks.size());
        // Three planes of full size follow one another, as the 4:4:4 input layouts need.
        std::string planes(std::size_t(w) * h * 3, '\0');
        for (int plane = 0; plane < 3; ++plane) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // The row index runs on through the planes, so with 720 lines the second plane
                    // starts at row 720.
                    planes[(std::size_t(plane) * h + y) * w + x] = char(kBlocks[std::size_t(x / blockWidth)][plane]);
                }
            }
        }
        const fs::path source = folder() / "blocks.yuv";
        // The temporary stream is closed at the end of this statement, so ffmpeg reads a complete
        // file.
        std::ofstream(source, std::ios::binary) << planes;
        const fs::path encoded = folder() / "blocks.frame";
        run("ffmpeg -v error -y -f rawvideo -pix_fmt " + std::string(c.input) + " -s " + std::to_string(w) + "x"
            + std::to_string(h) + " -i " + source.string() + " -frames:v 1 " + c.encode + " " + encoded.string());
        const std::string frame = bytesOf(encoded);
        const std::string header = bitmapHeader(w, h, 24, c.code);

        VideoDecoder decoder;
        ASSERT_TRUE(decoder.open(fourCc(c.code), bytes(header), 40));
        ASSERT_EQ(decoder.probe(bytes(frame), std::uint32_t(frame.size())), 0);
        // These checks end the test, because the stride and the way pixels are read below follow
        // from the layout.
        ASSERT_EQ(decoder.accepts(kYuy2, 16), c.yuy2);
        ASSERT_EQ(decoder.accepts(0, 32), !c.yuy2);
        const std::uint32_t stride = std::uint32_t(w) * (c.yuy2 ? 2 : 4);
        ASSERT_TRUE(decoder.begin(c.yuy2 ? kYuy2 : 0, c.yuy2 ? 16 : 32, stride));
        std::vector<std::uint8_t> target(std::size_t(stride) * h, 0);
        ASSERT_EQ(decoder.decode(bytes(frame), std::uint32_t(frame.size()), false, target.data()), 0);

        int worst = 0;
        for (std::size_t block = 0; block < kBlocks.size(); ++block) {
            const auto& [by, bcb, bcr] = kBlocks[block];
            // For "YUY2" both sides go through the same conversion, so that comparison shows
            // whether the block's values survived.
            const std::array<int, 3> expected = toRgb(by, bcb, bcr, c.matrix, c.full);
            // Inside the block, away from the edges that chroma filtering blurs.
            for (int y = 8; y < h - 8; y += 37) {
                // The odd step reaches even and odd columns alike, so both luma samples of a
                // "YUY2" pair are read.
                for (int x = int(block) * blockWidth + 8; x < int(block + 1) * blockWidth - 8; x += 11) {
                    std::array<int, 3> got{};
                    if (c.yuy2) {
                        // The upload's reading: limited range by the height's matrix.
                        const std::uint8_t* pair = &target[std::size_t(y) * stride + std::size_t(x / 2) * 4];
                        // A pair is stored as luma, blue difference, luma, red difference. For x =
                        // 19 the pair starts at byte 36 of the row, and its second luma at index 2
                        // is taken.
                        got = toRgb(pair[(x % 2) * 2], pair[1], pair[3], c.matrix, false);
                    } else {
                        // Bottom-up BGRA.
                        const std::uint8_t* p = &target[std::size_t(h - 1 - y) * stride + std::size_t(x) * 4];
                        // Blue comes first in memory, so the bytes are turned round to match the
                        // order of toRgb.
                        got = {p[2], p[1], p[0]};
                    }
                    for (int i = 0; i < 3; ++i) {
                        worst = std::max(worst, std::abs(got[std::size_t(i)] - expected[std::size_t(i)]));
                    }
                }
            }
        }
        // The allowance of 3 levels covers rounding in the encoder, the decoder and the
        // conversion.
        EXPECT_LE(worst, 3);
    }
}

}  // namespace
