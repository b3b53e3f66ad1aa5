/*
 * Checks how an image sequence is found from one chosen file and how a time becomes a file of it.
 * The tests write small dummy files to a folder, let scan() collect the numbers from the chosen
 * file upwards, then ask numberAt() for a number and fileAt() for its path. The picture content
 * plays no part; names on disk decide.
 */
#include <gtest/gtest.h>

#include "core/Text.h"
#include "effect/object/ImageSequence.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct ScanCase {
    const char* name;
    std::vector<std::string> files;
    std::string chosen;
    // When false, firstIndex and lastIndex of the case are not compared, but fileAt() must still
    // answer with the chosen path.
    bool found;
    std::int32_t firstIndex;
    std::int32_t lastIndex;
    // Number asked, file expected (by name; "" for the chosen path itself).
    std::vector<std::pair<std::int32_t, std::string>> shown;
};

// In the first case 8 is missing and gives img0007.png, 11 lies past the end and gives
// img0010.png, and 4 lies below the start and gives the chosen path.
const ScanCase kCases[] = {
    {"gaps take the file below, lower numbers are ignored",
     {"img0003.png", "img0005.png", "img0006.png", "img0007.png", "img0009.png", "img0010.png"},
     "img0005.png",
     true,
     5,
     10,
     {{5, "img0005.png"}, {8, "img0007.png"}, {10, "img0010.png"}, {4, ""}, {11, "img0010.png"}}},
    {"digits as written in each name",
     {"img5.png", "img06.png", "img007.png"},
     "img5.png",
     true,
     5,
     7,
     {{6, "img06.png"}, {7, "img007.png"}}},
    {"other names and extensions are not the sequence's",
     {"img0005.png", "img0006.jpg", "imgx0007.png", "img0008a.png", "img0009.png"},
     "img0005.png",
     true,
     5,
     9,
     {{7, "img0005.png"}, {9, "img0009.png"}}},
    {"a name without a number", {"still.png"}, "still.png", false, 0, 0, {{0, ""}}},
    {"a number past 32 bits", {"img99999999999.png"}, "img99999999999.png", false, 0, 0, {{0, ""}}},
};

// Returns an empty folder for one case, under QV_TEST_TMP if that is set and the system's
// temporary folder otherwise.
std::filesystem::path caseFolder(const std::string& name)
{
    const char* tmp = std::getenv("QV_TEST_TMP");
    std::filesystem::path folder = std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string())
                                   / "sequence" / name;
    // Files left from an earlier run would be picked up by the scan and change the last number.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(ImageSequenceInputTest, ScanFindsTheNumberedFilesFromTheChosenOne)
{
    int index = 0;
    for (const ScanCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto folder = caseFolder(std::to_string(index++));
        for (const auto& file : c.files) {
            std::ofstream(folder / file) << "x";
        }
        const std::wstring chosen = System::utf8ToWide((folder / c.chosen).string());
        Effect::ImageSequence sequence;
        EXPECT_EQ(sequence.scan(chosen), c.found);
        // A scan that finds no sequence still counts as done.
        EXPECT_TRUE(sequence.scanned);
        if (c.found) {
            EXPECT_EQ(sequence.firstIndex, c.firstIndex);
            EXPECT_EQ(sequence.lastIndex, c.lastIndex);
            EXPECT_TRUE(sequence.startsWith(chosen));
        }
        for (const auto& [number, expected] : c.shown) {
            const std::wstring want =
                expected.empty() ? chosen : System::utf8ToWide((folder / expected).string());
            EXPECT_EQ(sequence.fileAt(number, chosen), want) << number;
        }
    }
}

TEST(ImageSequenceInputTest, TheFourthFrameOfASequenceWithAGapShowsTheFileBeforeIt)
{
    const auto folder = caseFolder("frames");
    for (const char* file : {"img0005.png", "img0006.png", "img0007.png", "img0009.png", "img0010.png"}) {
        std::ofstream(folder / file) << "x";
    }
    const std::wstring chosen = System::utf8ToWide((folder / "img0005.png").string());
    Effect::ImageSequence sequence;
    ASSERT_TRUE(sequence.scan(chosen));
    // Numbers are counted, not files: 5 to 10 makes six although 8 does not exist.
    EXPECT_EQ(sequence.lastIndex - sequence.firstIndex + 1, 6);
    // Frame 3 from the start at 30 fps.
    EXPECT_EQ(sequence.numberAt(3.0 / 30.0, 30.0), 8);
    // Number 5 + 3 = 8 has no file, so the one below it is used.
    EXPECT_EQ(sequence.fileAt(sequence.numberAt(3.0 / 30.0, 30.0), chosen),
              System::utf8ToWide((folder / "img0007.png").string()));
    EXPECT_EQ(sequence.numberAt(0.0, 30.0), 5);
    // At 60 s the number would be 5 + 1800; it stops at the last one, 10.
    EXPECT_EQ(sequence.numberAt(60.0, 30.0), 10);
}

TEST(ImageSequenceInputTest, AnotherFirstFileIsNoLongerTheScannedSequence)
{
    const auto folder = caseFolder("undo");
    for (const char* file : {"a01.png", "a02.png", "a03.png"}) {
        std::ofstream(folder / file) << "x";
    }
    Effect::ImageSequence sequence;
    ASSERT_TRUE(sequence.scan(System::utf8ToWide((folder / "a01.png").string())));
    EXPECT_EQ(sequence.lastIndex, 3);
    // a02.png belongs to the same run of files, yet the sequence is tied to the file it was
    // scanned from.
    EXPECT_FALSE(sequence.startsWith(System::utf8ToWide((folder / "a02.png").string())));
    sequence.discard();
    EXPECT_FALSE(sequence.scanned);
    EXPECT_TRUE(sequence.digits.empty());
}

}  // namespace
