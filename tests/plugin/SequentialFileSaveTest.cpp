/*
 * Checks how one chosen path and a frame count become numbered file names, and how the first of
 * those already on disk is found. The naming cases run from a table and touch no files, since only
 * strings are compared. The search test needs real files, so it makes a folder under HOME, fills
 * it step by step and removes it at the end. Both go through makeNames first, whose empty result
 * means the chosen name was refused.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FileText.h"
#include "plugin/SequentialFileSave.h"

namespace {

namespace fs = std::filesystem;
using Plugin::SequentialFileSave;

struct NameCase {
    const char* name;
    const wchar_t* chosen;
    std::int32_t frames;
    int kind;  // 0: refused
    std::vector<std::wstring> files;  // the first and the last
};

// The digits follow the frame count, not the last index: 10 frames end at index 9 and still get
// two digits, while 9 frames get one.
const NameCase kNames[] = {
    {"TenFramesTwoDigits", L"/w/clip.png", 10, 1, {L"/w/clip00.png", L"/w/clip09.png"}},
    {"NineFramesOneDigit", L"/w/clip.png", 9, 1, {L"/w/clip0.png", L"/w/clip8.png"}},
    {"HundredTwenty", L"/w/clip.png", 120, 1, {L"/w/clip000.png", L"/w/clip119.png"}},
    {"ThousandFourDigits", L"/w/clip.jpg", 1000, 2, {L"/w/clip0000.jpg", L"/w/clip0999.jpg"}},
    {"ExtensionKeepsCase", L"/w/shot.PNG", 5, 1, {L"/w/shot0.PNG", L"/w/shot4.PNG"}},
    {"LastDotOnly", L"/w/a.b.Jpg", 1, 2, {L"/w/a.b0.Jpg", L"/w/a.b0.Jpg"}},
    // An empty or reversed range still gets one digit.
    {"ZeroFrames", L"/w/clip.png", 0, 1, {L"/w/clip0.png", L"/w/clip0.png"}},
    {"NegativeFrames", L"/w/clip.png", -7, 1, {L"/w/clip0.png", L"/w/clip0.png"}},
    {"NoExtension", L"/w/shot", 5, 0, {}},
    {"JpegSpelledLong", L"/w/a.jpeg", 5, 0, {}},
    {"DotInFolderOnly", L"/w/v1.2/shot", 5, 0, {}},
    {"OtherImage", L"/w/a.bmp", 5, 0, {}},
};

class SequenceNames : public testing::TestWithParam<NameCase> {};

TEST_P(SequenceNames, KindAndNumbering)
{
    const NameCase& c = GetParam();
    const auto names = SequentialFileSave::makeNames(c.chosen, c.frames);
    // Refused rows have no files, so the test must return before front() and back() are reached.
    if (c.kind == 0) {
        EXPECT_FALSE(names.has_value());
        return;
    }
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->kind, c.kind);
    EXPECT_EQ(names->pathOf(0), c.files.front());
    // A count of zero or less is checked at index 0.
    EXPECT_EQ(names->pathOf(c.frames > 0 ? c.frames - 1 : 0), c.files.back());
}

INSTANTIATE_TEST_SUITE_P(Names, SequenceNames, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(SequenceExisting, FirstExistingFileOnly)
{
    const fs::path folder = fs::path(std::getenv("HOME")) / "sequence_existing";
    fs::create_directories(folder);
    // Twelve frames give two digits, which the hand-written names f07 and f11 must match.
    const auto names = SequentialFileSave::makeNames((folder / "f.png").wstring(), 12);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(SequentialFileSave::findFirstExisting(*names, 12), -1);
    TestSupport::writeText(folder / "f07.png", "x");
    TestSupport::writeText(folder / "f11.png", "x");
    EXPECT_EQ(SequentialFileSave::findFirstExisting(*names, 12), 7);
    // Beyond the range nothing counts.
    EXPECT_EQ(SequentialFileSave::findFirstExisting(*names, 7), -1);
    fs::remove_all(folder);
}

}  // namespace
