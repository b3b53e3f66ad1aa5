/*
 * Checks how colour matrices are read from settings, chosen by picture height, and turned into the
 * transforms used for conversion. The table tests put settings in place first and then call
 * InitializeColorTable, which fills static tables and name indexes shared by the whole process.
 * The last test applies the shipped matrices by hand and compares the results with ffmpeg in both
 * directions, so it needs ffmpeg on the path and a writable temporary directory.
 */
#include "media/YUVformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MediaTestSupport.h"

namespace {

using Media::YUVformat;

class YUVformatTest : public testing::Test {};

TEST_F(YUVformatTest, ReadsKeysUntilTheFirstGap)
{
    // Key 2 is absent, so reading stops there and C at key 3 is not loaded. A valid value has
    // eleven fields: a name, a whole number and nine coefficients.
    MediaTest::Settings settings(
        "[YUV2RGB]\n0=A,0,1,0,0,0,1,0,0,0,1\n1=B,720,1,0,0,0,1,0,0,0,1\n3=C,0,1,0,0,0,1,0,0,0,1\n"
        "[RGB2YUV]\n0=A,0,1,0,0,0,1,0,0,0,1\n1=A,0,1,0,0,0,1,0,0,0,1\n");
    YUVformat::InitializeColorTable();
    ASSERT_EQ(YUVformat::yuvToRgbTable().size(), 2u);
    EXPECT_EQ(YUVformat::yuvToRgbTable()[1].name, L"B");
    EXPECT_EQ(YUVformat::yuvToRgbIndex().at(L"B"), 1);
    // Both entries named A stay in the table; the name index alone ignores the second.
    EXPECT_EQ(YUVformat::rgbToYuvTable().size(), 2u);
    EXPECT_EQ(YUVformat::rgbToYuvIndex().at(L"A"), 0);  // the first entry keeps the name
}

TEST_F(YUVformatTest, WrongFieldCountNamesTheValue)
{
    MediaTest::Settings settings("[YUV2RGB]\n0=A,0,1,0,0,0,1,0,0,0\n[RGB2YUV]\n0=A,0,1,0,0,0,1,0,0,0,1\n");
    try {
        YUVformat::InitializeColorTable();
        FAIL() << "accepted ten fields";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("yuv color setting invalid", 0), 0u) << text;
        EXPECT_NE(text.find("system.conf(line 2) section=YUV2RGB key=0"), std::string::npos) << text;
        EXPECT_NE(text.find("Media::YUVformat::ColorValues::ColorValues"), std::string::npos) << text;
    }
}

TEST_F(YUVformatTest, ChoiceByHeight)
{
    auto entry = [](std::int32_t threshold) {
        YUVformat::Entry e;
        e.threshold = threshold;
        return e;
    };
    const std::vector<YUVformat::Entry> rising = {entry(0), entry(720)};
    EXPECT_EQ(YUVformat::chooseByHeight(rising, 480), 0);
    EXPECT_EQ(YUVformat::chooseByHeight(rising, 1080), 1);
    // A height equal to the threshold already counts as reached.
    EXPECT_EQ(YUVformat::chooseByHeight(rising, 720), 1);
    const std::vector<YUVformat::Entry> falling = {entry(720), entry(0)};
    // With falling thresholds the second entry is not taken even at height 480, though its
    // threshold of 0 is met, so the order of entries in the settings matters.
    EXPECT_EQ(YUVformat::chooseByHeight(falling, 480), 0);
    EXPECT_EQ(YUVformat::chooseByHeight(falling, 1080), 0);
    const std::vector<YUVformat::Entry> equal = {entry(0), entry(0), entry(0)};
    // Among equal thresholds the last entry wins. A height below the sole threshold, as in the
    // next check, still gives index 0, not an error.
    EXPECT_EQ(YUVformat::chooseByHeight(equal, 10), 2);
    EXPECT_EQ(YUVformat::chooseByHeight({entry(500)}, 10), 0);
}

TEST_F(YUVformatTest, LumaRowScaledForLimitedRange)
{
    System::IniFile::VALUE value;
    value.text = "BT.601,0,0.299,0.587,0.114,0,0,0,0,0,0";
    const YUVformat::ColorValues v(value);
    const auto e = YUVformat::makeRgbToYuv(v);
    // Limited range squeezes luma into codes 16 to 235, so the row is scaled by 219/255: 0.299
    // becomes 0.256788. The offset of 16/255 then lifts black to code 16, while the full range row
    // keeps its coefficients.
    EXPECT_NEAR(e.limited.transform[0], 0.256788, 1e-6);
    EXPECT_NEAR(e.limited.transform[1], 0.504129, 1e-6);
    EXPECT_NEAR(e.limited.transform[2], 0.097905, 1e-6);
    EXPECT_FLOAT_EQ(e.full.transform[0], 0.299f);
    EXPECT_FLOAT_EQ(e.limited.offset[0], static_cast<float>(16.0 / 255.0));
    EXPECT_FLOAT_EQ(e.limited.transform[15], 1.0f);
}

// The shipped coefficients against ffmpeg's conversion of colour bars.
std::vector<std::uint8_t> runFfmpeg(const std::vector<std::uint8_t>& input, const std::string& inputFormat,
                                    const std::string& filter, const std::string& outputFormat)
{
    const std::string dir = std::getenv("QV_TEST_TMP") ? std::getenv("QV_TEST_TMP") : "/tmp";
    const std::string in = dir + "/in.raw", out = dir + "/out.raw";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ffmpeg reads it.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    const std::string command = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt " + inputFormat + " -s 8x2 -i " + in
                                + " -vf scale=" + filter + ":flags=accurate_rnd+full_chroma_int+bitexact -pix_fmt "
                                + outputFormat + " -f rawvideo " + out;
    // A fatal assertion needs a function returning void, so this one records the failure and goes
    // on; the callers assert the size of the result.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream result(out, std::ios::binary);
    return {std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>()};
}

// Turns a 0 to 1 value into an 8-bit code. Clamping comes first because matrix results can fall
// slightly outside the range: 1.002 gives 255, and 0.5 gives 128.
int toCode(double v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

TEST_F(YUVformatTest, ShippedTablesAgreeWithFfmpeg)
{
    MediaTest::Settings settings;  // the shipped settings
    YUVformat::InitializeColorTable();
    const std::uint8_t bars[8][3] = {{255, 255, 255}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                     {191, 0, 191},   {255, 0, 0},   {0, 0, 255},   {16, 64, 128}};
    std::vector<std::uint8_t> rgb;
    // Both rows are the same, giving 8 * 2 * 3 = 48 bytes to match the fixed 8x2 size in
    // runFfmpeg. Checking the first row is therefore enough.
    for (int row = 0; row < 2; ++row) {
        for (const auto& bar : bars) {
            rgb.insert(rgb.end(), bar, bar + 3);
        }
    }
    for (const char* name : {"BT.601", "BT.709"}) {
        SCOPED_TRACE(name);
        const std::string matrix = std::string(name) == "BT.601" ? "bt601" : "bt709";
        const std::wstring wide(name, name + std::strlen(name));
        const auto& toYuv = YUVformat::rgbToYuvTable().at(static_cast<std::size_t>(YUVformat::rgbToYuvIndex().at(wide)));
        const auto& toRgb = YUVformat::yuvToRgbTable().at(static_cast<std::size_t>(YUVformat::yuvToRgbIndex().at(wide)));

        const auto yuv = runFfmpeg(rgb, "rgb24", "out_color_matrix=" + matrix + ":out_range=tv", "yuv444p");
        ASSERT_EQ(yuv.size(), 48u);
        for (int i = 0; i < 8; ++i) {
            const double in[4] = {bars[i][0] / 255.0, bars[i][1] / 255.0, bars[i][2] / 255.0, 1.0};
            for (int c = 0; c < 3; ++c) {
                // Going to YUV, the offset is added after the matrix. Each row of the transform
                // has four values, and the fourth is multiplied by the constant 1.0.
                double v = toYuv.limited.offset[c];
                for (int k = 0; k < 4; ++k) {
                    v += in[k] * toYuv.limited.transform[c * 4 + k];
                }
                // The yuv444p output is planar with 16 bytes a plane, so channel c of bar i is at
                // c * 16 + i. A difference of one code is allowed for rounding.
                EXPECT_NEAR(toCode(v), yuv[static_cast<std::size_t>(c * 16 + i)], 1) << "bar " << i << " channel " << c;
            }
        }

        // The input is ffmpeg's own YUV, not the values computed above, so an error in one table
        // cannot hide or cause one in the other.
        const auto back = runFfmpeg(yuv, "yuv444p", "in_color_matrix=" + matrix + ":in_range=tv", "rgb24");
        ASSERT_EQ(back.size(), 48u);
        for (int i = 0; i < 8; ++i) {
            // The 8-bit block takes U, Y, V.
            const double in[4] = {yuv[static_cast<std::size_t>(16 + i)] / 255.0 + toRgb.limited.offset[0],
                                  yuv[static_cast<std::size_t>(i)] / 255.0 + toRgb.limited.offset[1],
                                  yuv[static_cast<std::size_t>(32 + i)] / 255.0 + toRgb.limited.offset[2], 1.0};
            for (int c = 0; c < 3; ++c) {
                double v = 0.0;
                for (int k = 0; k < 4; ++k) {
                    v += in[k] * toRgb.limited.transform[c * 4 + k];
                }
                // Going back, the offsets were added before the matrix. The rgb24 output is
                // packed, so the channels of a bar lie side by side at i * 3 + c.
                EXPECT_NEAR(toCode(v), back[static_cast<std::size_t>(i * 3 + c)], 1) << "bar " << i << " channel " << c;
            }
        }
    }
}

}  // namespace
