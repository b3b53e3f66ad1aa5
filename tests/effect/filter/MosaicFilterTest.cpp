/*
 * Checks the mosaic filter: where its cells lie, which colour they get, how the tile rims look and
 * what becomes of the input buffer. Most tests go through mosaicked, which uploads a picture,
 * filters it and reads the result back. Cell colours are compared with the reference script. The
 * layout is found without it, by drawing gradients and turning the runs of equal pixels into index
 * ranges, which are then compared with ranges worked out by cells.
 */
#include "effect/filter/MosaicFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "render/RenderVideoTargetObject.h"
#include "tests/effect/filter/ColorReference.h"
#include "tests/effect/filter/BlurReference.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

std::shared_ptr<Effect::MosaicFilter> mosaicOf(double size, bool tile)
{
    auto filter = ColorReference::registered<Effect::MosaicFilter>();
    filter->size.setValueAt(size, 0);
    filter->tile.value = tile;
    return filter;
}

// Passes the buffer on as a temporary, since filterVideo takes ownership of its input.
Image mosaicked(const Image& image, double size, bool tile)
{
    Render::RenderVideoTargetObject context;
    return ShaderTest::readBack(*mosaicOf(size, tile)->filterVideo(context, ShaderTest::upload(image)));
}

// Varied texels with a transparent block that is one whole cell of size 12 at 100 x 26.
Image mosaicPicture(int width, int height)
{
    Image image = ShaderTest::fixture(11, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // At 100 x 26 the full cells of size 12 begin at x 2, 14, 26 and at y 1, so the block
            // fills one exactly. At 120 x 36 they begin at multiples of 12 and the block straddles
            // several, which mixes clear and coloured texels in one mean. The smaller pictures do
            // not reach x 26 and have no block.
            if (x >= 26 && x < 38 && y >= 1 && y < 13) {
                image(x, y) = {0, 0, 0, 0};
            }
        }
    }
    return image;
}

TEST(MosaicFilter, MatchesTheCellMeansOfTheCentredGrid)
{
    struct Case {
        int width, height;
        double size;
        int cell;  // the size rounded
        bool tile;
    };
    const Case cases[] = {
        {100, 26, 12, 12, false}, {100, 26, 12, 12, true}, {120, 36, 12, 12, false}, {16, 12, 5, 5, true},
        {16, 12, 2, 2, true},     {16, 12, 1.5, 2, false}, {13, 7, 20, 20, true},    {100, 100, 7.4, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " サイズ " << c.size << " タイル風 "
                                          << c.tile);
        const Image image = mosaicPicture(c.width, c.height);
        const Image got = mosaicked(image, c.size, c.tile);
        // The script gets the rounded cell size, 2 for 1.5 and 7 for 7.4, so the filter's own
        // rounding is tested by the match.
        const Image want = TestSupport::imageReference("filter_reference.py", image,
                                                       "mosaic " + std::to_string(c.cell) + (c.tile ? " 1" : " 0"));
        ASSERT_EQ(got.width, c.width) << "the size is kept";
        ASSERT_EQ(got.height, c.height);
        ShaderTest::expectNear(got, want, "cells");
    }
}

// The runs of equal texels along a line: the cells, with their first and last index.
std::vector<std::pair<int, int>> runsOf(const std::vector<Pixel>& line)
{
    // Starts with a run at index 0, so the line must not be empty. Pixels are compared exactly:
    // two neighbouring cells of the same colour would merge into one run.
    std::vector<std::pair<int, int>> runs{{0, 0}};
    for (int i = 1; i < static_cast<int>(line.size()); ++i) {
        if (line[static_cast<std::size_t>(i)] == line[static_cast<std::size_t>(i - 1)]) {
            runs.back().second = i;
        } else {
            runs.emplace_back(i, i);
        }
    }
    return runs;
}

// Lists the expected ranges: a partial cell before first if there is room, count full cells, and a
// partial one up to last if any pixels remain. cells(2, 8, 12, 99) gives 0-1, then 2-13 to 86-97,
// then 98-99; cells(0, 10, 12, 119) has neither partial cell.
std::vector<std::pair<int, int>> cells(int first, int count, int size, int last)
{
    std::vector<std::pair<int, int>> runs;
    if (first > 0) {
        runs.emplace_back(0, first - 1);
    }
    for (int k = 0; k < count; ++k) {
        runs.emplace_back(first + k * size, first + k * size + size - 1);
    }
    if (first + count * size <= last) {
        runs.emplace_back(first + count * size, last);
    }
    return runs;
}

TEST(MosaicFilter, CellGridIsCentredWithEqualPartialCells)
{
    struct Case {
        const char* name;
        int length;
        int size;
        std::vector<std::pair<int, int>> want;
    };
    // A cell boundary lies on the middle of the picture, not the middle of a cell. For 110 at 12
    // the boundary is at 55, four full cells fit on each side and 55 - 48 = 7 pixels remain,
    // although nine full cells would fit if one were centred.
    const Case cases[] = {
        {"100 at 12: partial cells 0-1 and 98-99", 100, 12, cells(2, 8, 12, 99)},
        {"120 at 12: ten full cells", 120, 12, cells(0, 10, 12, 119)},
        {"110 at 12: an odd count of cells, partial 0-6 and 103-109", 110, 12, cells(7, 8, 12, 109)},
        {"30 at 4: partial 0-2 and 27-29", 30, 4, cells(3, 6, 4, 29)},
        {"10 at 12: one partial cell each side", 10, 12, {{0, 4}, {5, 9}}},
    };
    // Every column (then row) differs, so that every cell mean differs from its neighbours.
    for (const Case& c : cases) {
        const Image across = ShaderTest::made(c.length, 3, [](int x, int) {
            return Pixel{static_cast<float>(x) / 128.0f, 0.5f, 0.25f, 1.0f};
        });
        const Image down = ShaderTest::made(3, c.length, [](int, int y) {
            return Pixel{0.5f, static_cast<float>(y) / 128.0f, 0.25f, 1.0f};
        });
        const Image columns = mosaicked(across, c.size, false);
        const Image rows = mosaicked(down, c.size, false);
        std::vector<Pixel> row;
        std::vector<Pixel> column;
        for (int i = 0; i < c.length; ++i) {
            // The colour does not vary across the three lines, so the middle one stands for all of
            // them.
            row.push_back(columns.at(i, 1));
            column.push_back(rows.at(1, i));
        }
        EXPECT_EQ(runsOf(row), c.want) << c.name << ", columns";
        EXPECT_EQ(runsOf(column), c.want) << c.name << ", rows";
    }
}

TEST(MosaicFilter, TileRimsDarkenTheLastAndBrightenTheFirstLineUnclamped)
{
    // 24 x 24 at 12: two full cells per axis and no partial ones, opaque white.
    const Image white = ShaderTest::blank(24, 24, {1, 1, 1, 1});
    const Image got = mosaicked(white, 12, true);
    struct Row {
        int x, y;
        float value;
    };
    // Where a last and a first line cross, as at (11, 12), the dark one wins. Two rims of the same
    // kind do not add up: (23, 23) is 0.75 and (12, 12) is 1.25.
    const Row rows[] = {
        {11, 5, 0.75f}, {5, 11, 0.75f}, {23, 23, 0.75f}, {11, 12, 0.75f}, {12, 11, 0.75f}, {12, 5, 1.25f},
        {5, 12, 1.25f}, {12, 12, 1.25f}, {5, 5, 1.0f},  {18, 18, 1.0f},  {0, 5, 1.25f},   {5, 0, 1.25f},
    };
    for (const Row& r : rows) {
        const Pixel p = got.at(r.x, r.y);
        EXPECT_NEAR(p[0], r.value, 1e-3f) << r.x << ',' << r.y;
        EXPECT_NEAR(p[2], r.value, 1e-3f) << r.x << ',' << r.y;
        EXPECT_EQ(p[3], 1.0f) << "alpha unchanged at " << r.x << ',' << r.y;
    }
    const Image hole = mosaicked(mosaicPicture(100, 26), 12, true);
    for (int y = 1; y < 13; ++y) {
        for (int x = 26; x < 38; ++x) {
            ASSERT_EQ(hole.at(x, y), (Pixel{0, 0, 0, 0})) << "a transparent cell stays transparent at " << x << ','
                                                          << y;
        }
    }
}

TEST(MosaicFilter, SizeBelowTwoReturnsTheInputBufferItself)
{
    Render::RenderVideoTargetObject context;
    for (double size : {1.0, 1.49}) {
        auto image = ShaderTest::upload(mosaicPicture(16, 12));
        // The address is taken before the move, because image is empty afterwards.
        Media::ResourceBuffer* input = image.get();
        EXPECT_EQ(mosaicOf(size, true)->filterVideo(context, std::move(image)).get(), input) << size;
    }
    auto image = ShaderTest::upload(mosaicPicture(16, 12));
    // Watches the texture without keeping it alive. The output is still held when this is checked,
    // so expiry also shows that it does not use the input's texture.
    const std::weak_ptr<Platform::Gpu::Texture> texture = image->texture;
    auto out = mosaicOf(1.5, false)->filterVideo(context, std::move(image));
    EXPECT_TRUE(texture.expired()) << "1.5 rounds to 2: the input is reduced and released";
}

}  // namespace
