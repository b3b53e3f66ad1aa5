/*
 * Draws figures through the figure list and compares their pixels with exact coverage computed by
 * a reference script, then checks which indexes, sizes and files the figure and transition lists
 * accept. Drawing tests share one resource service. The listing tests fill local lists from real
 * folders, but the name lists are static and outlive them, so folders and names are cleared at the
 * end. A last test draws from two threads and expects the pixels of drawing in turn.
 */
#include "media/resource/FigureList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/FileName.h"
#include "core/Singleton.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "media/resource/TransitionList.h"
#include "tests/media/FigureSupport.h"

namespace {

using ShaderTest::Image;
namespace fs = std::filesystem;

Resource::FigureList& figures()
{
    // This comes before the lookup because the service pointer is used without a check, and it is
    // null while no service exists.
    ShaderTest::shared();
    return System::Singleton<Resource::ResourceService>::getInstance()->figures;
}

// The colour times the coverage, premultiplied as textures hold it.
Image painted(const std::vector<float>& cover, int width, int height, const Media::ColorF& color)
{
    return ShaderTest::made(width, height, [&](int x, int y) {
        // Coverage is stored row by row. Half coverage of the opaque colour (0.2, 0.6, 1.0) gives
        // (0.1, 0.3, 0.5, 0.5).
        const float a = cover[static_cast<std::size_t>(y * width + x)] * color.a;
        return ShaderTest::Pixel{color.r * a, color.g * a, color.b * a, a};
    });
}

// Each case: what the figure list is asked, and the outline (in the reference's terms) that the
// result must show, on which box, filled or stroked how wide.
TEST(FigureList, FiguresMatchTheExactCoverageOfTheirOutlines)
{
    // Index, size, line width and the two flags describe the request, and the fields from shape to
    // stroke describe the reference drawing. Mask cases use neither lineWidth nor rounded.
    struct Case {
        const char* name;
        std::int32_t index;
        std::uint32_t width, height;
        float lineWidth;
        bool rounded;
        bool mask;
        const char* shape;  // "" : the whole texture
        float x, y, w, h;
        const char* mode;
        float stroke;
        int wantWidth, wantHeight;
    };
    // A square's stroke stays inside the texture, so its path moves in by half the line: width 49
    // on 100 gives an offset of 24.5 and a side of 51. At 50 the stroke meets in the middle and
    // the figure becomes a clear. The circle starts from (0.5, 0.5, 99, 99), so width 10 gives 5.5
    // and 89. Corners need more room: the pentagon at 6 takes 6 / 0.809017, about 7.42, off each
    // dimension, and half of that as offset.
    const Case cases[] = {
        {"background takes the frame size", 0, 10, 10, 4000, false, false, "", 0, 0, 0, 0, "", 0, 64, 48},
        {"square at line width 50 is a plain clear", 2, 100, 100, 50, false, false, "", 0, 0, 0, 0, "", 0, 100, 100},
        {"square at 49 strokes 49 inset by 24.5", 2, 100, 100, 49, false, false, "square", 24.5f, 24.5f, 51, 51,
         "flat", 49, 100, 100},
        {"filled circle in (0.5, 0.5, 99, 99)", 1, 100, 100, 4000, false, false, "circle", 0.5f, 0.5f, 99, 99, "fill",
         0, 100, 100},
        {"circle at 10 strokes inside", 1, 100, 100, 10, false, false, "circle", 5.5f, 5.5f, 89, 89, "flat", 10, 100,
         100},
        {"triangle at 10 strokes (10, 10, 80, 80)", 3, 100, 100, 10, false, false, "triangle", 10, 10, 80, 80, "flat",
         10, 100, 100},
        {"rounded triangle", 3, 100, 100, 10, true, false, "triangle", 10, 10, 80, 80, "round", 10, 100, 100},
        {"rounded square", 2, 100, 100, 40, true, false, "square", 20, 20, 60, 60, "round", 40, 100, 100},
        {"rounded square is a clear once the line covers it", 2, 100, 100, 50, true, false, "", 0, 0, 0, 0, "", 0, 100,
         100},
        {"pentagon at 6", 4, 100, 80, 6, false, false, "pentagon", 6 / 0.809017f / 2, 6 / 0.809017f / 2,
         100 - 6 / 0.809017f, 80 - 6 / 0.809017f, "flat", 6, 100, 80},
        {"hexagon filled when the stroke reaches the middle", 5, 60, 60, 30, false, false, "hexagon", 0, 0, 60, 60,
         "fill", 0, 60, 60},
        {"star filled", 6, 100, 100, 4000, false, false, "star", 0, 0, 100, 100, "fill", 0, 100, 100},
        {"star at 4", 6, 100, 100, 4, false, false, "star", 4 / 0.309017f / 2, 4 / 0.309017f / 2,
         100 - 4 / 0.309017f, 100 - 4 / 0.309017f, "flat", 4, 100, 100},
        {"heart filled", 7, 120, 90, 4000, false, false, "heart", 0, 0, 120, 90, "fill", 0, 120, 90},
        {"mask of the circle: filled, opaque black", 1, 100, 100, 0, false, true, "circle", 0.5f, 0.5f, 99, 99, "fill",
         0, 100, 100},
        {"mask of the triangle is filled at any line width", 3, 80, 80, 0, false, true, "triangle", 0, 0, 80, 80,
         "fill", 0, 80, 80},
    };
    const Media::ColorF color{0.2f, 0.6f, 1.0f, 1.0f};
    // Only the background case takes its size from here, turning a request for 10 by 10 into 64 by
    // 48.
    const Resource::FrameReference frame{64, 48};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto buffer = c.mask ? figures().createMaskFigure(c.index, frame, c.width, c.height)
                             : figures().createFigure(c.index, frame, c.width, c.height, color, c.lineWidth, c.rounded);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->width, static_cast<std::uint32_t>(c.wantWidth));
        EXPECT_EQ(buffer->height, static_cast<std::uint32_t>(c.wantHeight));
        // These are the service's default mask format and pixel format.
        EXPECT_EQ(buffer->format, c.mask ? 65u : 10u);
        // A mask carries its shape in alpha alone, so the expected colour channels are zero.
        const Media::ColorF ink = c.mask ? Media::ColorF{0, 0, 0, 1} : color;
        const std::vector<float> cover =
            *c.shape ? FigureTest::coverage(c.shape, c.wantWidth, c.wantHeight, c.x, c.y, c.w, c.h, c.mode, c.stroke)
                     : std::vector<float>(static_cast<std::size_t>(c.wantWidth * c.wantHeight), 1.0f);
        const Image got = FigureTest::readAny(*buffer);
        const double ratio = FigureTest::psnr(got, painted(cover, c.wantWidth, c.wantHeight, ink));
        // 40 dB means a mean squared error of at most 0.0001, or about 0.01 per channel on a scale
        // of 0 to 1. An image of the wrong size scores 0 and fails here too.
        EXPECT_GE(ratio, 40.0);
        if (!*c.shape) {
            // A plain clear is exact.
            EXPECT_GE(ratio, 60.0);
        }
    }
}

TEST(FigureList, OutOfRangeIndexesAndZeroSizesGiveNull)
{
    const Resource::FrameReference frame{64, 48};
    const Media::ColorF white{1, 1, 1, 1};
    // Taken from the live list, since files in the figure folder add entries beyond the built-in
    // eight; this is the first index past the end.
    const auto count = static_cast<std::int32_t>(figures().entries.size());
    EXPECT_EQ(figures().createFigure(-1, frame, 10, 10, white, 4000, false), nullptr);
    EXPECT_EQ(figures().createFigure(count, frame, 10, 10, white, 4000, false), nullptr);
    EXPECT_EQ(figures().createMaskFigure(-1, frame, 10, 10), nullptr);
    EXPECT_EQ(figures().createMaskFigure(count, frame, 10, 10), nullptr);
    EXPECT_EQ(figures().createFigure(1, frame, 0, 10, white, 4000, false), nullptr);
    EXPECT_EQ(figures().createFigure(2, frame, 10, 0, white, 4000, false), nullptr);
    // The background's size comes from the frame alone.
    EXPECT_EQ(figures().createFigure(0, {0, 48}, 10, 10, white, 4000, false), nullptr);
    // The other way round, a requested size of zero does no harm to the background as long as the
    // frame has a size.
    EXPECT_NE(figures().createFigure(0, {64, 48}, 0, 0, white, 4000, false), nullptr);
}

TEST(FigureList, TheListHoldsTheEightBuiltInsThenTheFigureFolder)
{
    const std::wstring folder = System::FileName::expandedPath(L"%Figure%");
    fs::create_directories(fs::path(folder));
    // Upper case, kana and a longer extension: UTF-16 order puts "Z" before "a" and kana last.
    for (const char* name : {"カード.svg", "a.svg", "Z.svg", "long.svgz"}) {
        std::ofstream(fs::path(folder) / fs::u8path(name)) << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    }
    // A folder whose name ends in .svg must not be listed as a figure.
    fs::create_directories(fs::path(folder) / "folder.svg");
    Resource::FigureList list;
    // The entries store addresses into this array, not copies, so it has to stay alive while their
    // outlines are used.
    std::array<Resource::PathData, 8> outlines;
    Resource::buildFigureOutlines(outlines);
    list.fill(outlines, nullptr);
    // Eight built-ins and three files: long.svgz is skipped, and files are named without their
    // extension.
    const std::vector<std::wstring> names = {L"背景",   L"円",   L"四角形", L"三角形", L"五角形", L"六角形",
                                             L"星型",   L"ハート", L"Z",      L"a",      L"カード"};
    const std::vector<std::int32_t> kinds = {1, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(list.entries.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.entries[i].name, names[i]);
        EXPECT_EQ(list.entries[i].kind, kinds[i]);
        // Built-in entries have an outline, while those from files have none and carry a path.
        EXPECT_EQ(list.entries[i].outline == nullptr, i >= 8);
        // Filling the list also fills the static name list, and both must use the same indexes.
        EXPECT_EQ(Resource::FigureList::getNameList().findName(static_cast<std::int32_t>(i)), names[i]);
    }
    // Outlines are not in list order: entry 0 uses outline 1, entry 1 uses outline 0 and entry 7
    // uses outline 6.
    EXPECT_EQ(list.entries[0].outline, &outlines[1]);
    EXPECT_EQ(list.entries[1].outline, &outlines[0]);
    EXPECT_EQ(list.entries[7].outline, &outlines[6]);
    EXPECT_EQ(list.entries[9].file, folder + L"/a.svg");
    EXPECT_EQ(list.findIndex(L"星型"), 6);
    EXPECT_EQ(list.findIndex(L"a"), 9);
    EXPECT_EQ(list.findIndex(L"none"), -1);
    fs::remove_all(fs::path(folder));
    // The static names would otherwise stay visible to later tests after this list is gone.
    Resource::FigureList::getNameList().clear();

    // With the folder removed, listing gives an empty result and does not throw, whether the path
    // is a variable or spelled out.
    EXPECT_TRUE(Resource::FigureList::listFigureFiles(L"%Figure%").empty());
    EXPECT_TRUE(Resource::FigureList::listFigureFiles(folder + L"/missing").empty());
}

TEST(FigureList, TheTransitionListAddsTheImagesOfItsFolderAfterTheWipes)
{
    const std::wstring folder = System::FileName::expandedPath(L"%Transition%");
    fs::create_directories(fs::path(folder));
    for (const char* name : {"縦.png", "B.png", "a.png", "c.jpeg", "d.pngx"}) {
        // The contents are not a real image, so the list has to go by file names without decoding
        // anything.
        std::ofstream(fs::path(folder) / fs::u8path(name)) << "x";
    }
    Resource::TransitionList list;
    std::array<Resource::PathData, 8> outlines;
    Resource::buildFigureOutlines(outlines);
    list.fill(outlines);
    // Seven built-in wipes plus three files; c.jpeg and d.pngx have other extensions and are left
    // out.
    ASSERT_EQ(list.items.size(), 10u);
    const std::vector<std::wstring> names = {L"B", L"a", L"縦"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // File images start at index 7, right after the wipes, so B is item 7 and 縦 is item 9.
        const Resource::TransitionItem& item = list.items[7 + i];
        EXPECT_EQ(item.name, names[i]);
        EXPECT_EQ(item.outline, nullptr);
        EXPECT_EQ(item.scale, 1.0f);
        EXPECT_EQ(item.variant, 0);
        EXPECT_EQ(item.file, folder + L"/" + names[i] + L".png");
        EXPECT_EQ(Resource::TransitionList::getNameList().findName(static_cast<std::int32_t>(7 + i)), names[i]);
    }
    EXPECT_EQ(list.items[0].outline, &outlines[0]);
    EXPECT_EQ(list.items[1].outline, &outlines[7]);
    EXPECT_EQ(list.items[5].outline, &outlines[5]);
    EXPECT_EQ(list.items[6].outline, &outlines[6]);
    fs::remove_all(fs::path(folder));
    Resource::TransitionList::getNameList().clear();
}

// Figures drawn from two threads at once come out as drawn one after the other.
TEST(FigureList, TwoWorkersDrawingAtOnceGiveThePixelsOfDrawingInTurn)
{
    const Resource::FrameReference frame{64, 48};
    const Media::ColorF red{1, 0, 0, 1};
    const Media::ColorF blue{0, 0, 1, 1};
    // Both references are drawn before any thread starts. The returned buffer lives until the end
    // of the statement, long enough for its pixels to be read.
    const Image star = FigureTest::readAny(*figures().createFigure(6, frame, 90, 90, red, 5, false));
    const Image heart = FigureTest::readAny(*figures().createFigure(7, frame, 90, 90, blue, 4000, false));
    // The vectors get their full size up front, and each thread writes to its own one, so the
    // results need no lock.
    std::vector<Image> stars(8);
    std::vector<Image> hearts(8);
    std::thread first([&] {
        for (auto& image : stars) {
            auto buffer = figures().createFigure(6, frame, 90, 90, red, 5, false);
            image = FigureTest::readAny(*buffer);
        }
    });
    std::thread second([&] {
        for (auto& image : hearts) {
            auto buffer = figures().createFigure(7, frame, 90, 90, blue, 4000, false);
            image = FigureTest::readAny(*buffer);
        }
    });
    // Both threads must have finished before their images are read, and a thread object destroyed
    // without a join ends the program.
    first.join();
    second.join();
    for (std::size_t i = 0; i < 8; ++i) {
        // Repeating the same drawing must give identical values, so this compares exactly and not
        // by PSNR.
        EXPECT_EQ(stars[i].pixels, star.pixels) << i;
        EXPECT_EQ(hearts[i].pixels, heart.pixels) << i;
    }
}

}  // namespace
