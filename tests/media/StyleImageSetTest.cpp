/*
 * Checks a set of style bitmaps in three ways: the resource id behind each index, creation on
 * first use, and the pixels a few indexes show. The loading test wraps the generators of a
 * window's own set in counters, while the pixel test builds a separate set and samples one point
 * per picture. A global test environment, registered before main() starts, is set up ahead of the
 * tests.
 */
#include "media/RenderTargetWindow.h"
#include "media/resource/StyleImageSet.h"

#include "UiEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace style_image_set_test {

namespace {

// googletest takes ownership of the environment, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestSupport::UiEnvironment);

using Resource::StyleImageSet;

struct Argb {
    int a, r, g, b;
};

// Alpha sits in the top byte: 0xFF00C000 gives a 255, r 0, g 192, b 0.
Argb channels(std::uint32_t pixel)
{
    return Argb{static_cast<int>(pixel >> 24), static_cast<int>((pixel >> 16) & 0xFF),
                static_cast<int>((pixel >> 8) & 0xFF), static_cast<int>(pixel & 0xFF)};
}

TEST(StyleImageSet, TwentyFourPicturesByIndex)
{
    const std::array<int, StyleImageSet::kCount> expected = {
        136, 138, 137, 133, 134, 141, 142, 149, 144, 145, 147, 148,
        152, 153, 150, 151, 154, 155, 156, 157, 159, 160, 162, 163,
    };
    EXPECT_EQ(StyleImageSet::resourceIds(), expected);
}

TEST(StyleImageSet, PicturesLoadOnFirstUseOnceAt32By32)
{
    Media::RenderTargetWindow window;
    auto& images = window.images;
    // Sized once up front, because the wrappers below keep references to its elements.
    std::vector<int> runs(StyleImageSet::kCount, 0);
    for (std::size_t i = 0; i < StyleImageSet::kCount; ++i) {
        EXPECT_EQ(images.bitmaps[i].get(), nullptr) << i;
        // The old generator is captured before the assignment replaces it, so the wrapper calls
        // the original and not itself.
        images.bitmaps[i].generator = [inner = images.bitmaps[i].generator, &count = runs[i]](auto slot) {
            ++count;
            inner(slot);
        };
    }
    const auto* camera = images.bitmaps[1].createResource();
    EXPECT_EQ(images.bitmaps[1].createResource(), camera);
    // Two calls on index 1 give one run, and its neighbours stay unloaded.
    for (std::size_t i = 0; i < StyleImageSet::kCount; ++i) {
        EXPECT_EQ(runs[i], i == 1 ? 1 : 0) << i;
    }
    for (std::size_t i = 0; i < StyleImageSet::kCount; ++i) {
        const auto* bitmap = images.bitmaps[i].createResource();
        ASSERT_NE(bitmap, nullptr) << i;
        EXPECT_EQ(bitmap->getWidth(), 32) << i;
        EXPECT_EQ(bitmap->getHeight(), 32) << i;
        // Index 1 was created before this loop and still counts one run.
        EXPECT_EQ(runs[i], 1) << i;
    }
}

// Pictures told apart by what they show, so a shuffled index finds the wrong one.
TEST(StyleImageSet, IndexesShowTheirPictures)
{
    struct Case {
        std::size_t index;
        int x, y;
        const char* what;
        std::function<bool(const Argb&)> holds;
    };
    // The first three cases probe the same point, so only the colour tells those pictures apart.
    const std::vector<Case> cases = {
        {0, 10, 16, "green camera body", [](const Argb& p) { return p.a == 255 && p.g > p.r + 64 && p.g > p.b + 64; }},
        {1, 10, 16, "light camera body",
         [](const Argb& p) { return p.a == 255 && p.r == p.g && p.g == p.b && p.r >= 192; }},
        {2, 10, 16, "grey camera body",
         [](const Argb& p) { return p.a == 255 && p.r == p.g && p.g == p.b && p.r > 32 && p.r < 160; }},
        {3, 1, 30, "black ground", [](const Argb& p) { return p.a == 255 && p.r == 0 && p.g == 0 && p.b == 0; }},
        {21, 16, 5, "red circle", [](const Argb& p) { return p.a > 128 && p.r > p.g + 64 && p.r > p.b + 64; }},
    };
    StyleImageSet images;
    for (const auto& c : cases) {
        const auto pixel = channels(images.bitmaps[c.index].createResource()->getPixel(c.x, c.y));
        EXPECT_TRUE(c.holds(pixel)) << c.what << ": argb " << pixel.a << "," << pixel.r << "," << pixel.g << ","
                                    << pixel.b;
    }
}

}  // namespace

}  // namespace style_image_set_test
