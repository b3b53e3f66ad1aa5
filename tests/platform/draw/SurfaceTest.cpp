#include "platform/draw/Bitmap.h"
#include "platform/draw/Brush.h"
#include "platform/draw/QtAccess.h"
#include "platform/draw/WindowTarget.h"
#include "UiEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestSupport::UiEnvironment);

using Platform::Draw::Color;
using Platform::Draw::RectF;
using Platform::Draw::SolidColorBrush;

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kRed = 0xFFFF0000;

// Clips keep the pixels whose centres lie inside, and nest by intersection.
TEST(Surface, ClipsKeepPixelsByTheirCentres)
{
    struct Case {
        RectF outer;
        RectF inner;
        int left, top, right, bottom;  // painted pixels [left, right) × [top, bottom)
    };
    const std::vector<Case> cases = {
        {{0.4f, 0.4f, 2.6f, 2.6f}, {0, 0, 20, 20}, 0, 0, 3, 3},
        {{0.6f, 0.6f, 2.4f, 2.4f}, {0, 0, 20, 20}, 1, 1, 2, 2},
        {{2, 2, 10, 10}, {5, 0, 20, 8}, 5, 2, 10, 8},
        {{2, 2, 4, 4}, {6, 6, 8, 8}, 0, 0, 0, 0},
    };
    Platform::Draw::WindowTarget target;
    target.resize(16, 16);
    const SolidColorBrush black(Color{0, 0, 0, 1});
    const SolidColorBrush red(Color{1, 0, 0, 1});
    for (const auto& c : cases) {
        target.beginDraw();
        target.fillRectangle(RectF{0, 0, 16, 16}, black);
        target.pushAxisAlignedClip(c.outer);
        target.pushAxisAlignedClip(c.inner);
        target.fillRectangle(RectF{-5, -5, 30, 30}, red);
        target.popAxisAlignedClip();
        target.popAxisAlignedClip();
        // Popped: drawing reaches everywhere again.
        target.fillRectangle(RectF{15, 15, 16, 16}, red);
        ASSERT_EQ(target.endDraw(), 0);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool inside = (x >= c.left && x < c.right && y >= c.top && y < c.bottom) || (x == 15 && y == 15);
                EXPECT_EQ(target.getPixel(x, y), inside ? kRed : kBlack) << x << "," << y;
            }
        }
    }
}

TEST(Surface, CopyToBitmapCutsAtBothEdges)
{
    Platform::Draw::WindowTarget target;
    target.resize(8, 8);
    target.beginDraw();
    target.fillRectangle(RectF{0, 0, 8, 8}, SolidColorBrush(Color{0, 0, 0, 1}));
    target.fillRectangle(RectF{6, 6, 8, 8}, SolidColorBrush(Color{1, 0, 0, 1}));
    ASSERT_EQ(target.endDraw(), 0);
    auto bitmap = target.createBitmap(4, 4);
    // The source runs past the image's corner; the part outside stays transparent.
    target.copyToBitmap(*bitmap, 0, 0, 6, 6, 10, 10);
    EXPECT_EQ(bitmap->getPixel(0, 0), kRed);
    EXPECT_EQ(bitmap->getPixel(1, 1), kRed);
    EXPECT_EQ(bitmap->getPixel(2, 2), 0u);
    EXPECT_EQ(bitmap->getPixel(3, 0), 0u);
}

TEST(Surface, DrawingOutsideADrawChangesNothing)
{
    Platform::Draw::WindowTarget target;
    target.resize(4, 4);
    target.beginDraw();
    target.fillRectangle(RectF{0, 0, 4, 4}, SolidColorBrush(Color{0, 0, 0, 1}));
    target.endDraw();
    target.fillRectangle(RectF{0, 0, 4, 4}, SolidColorBrush(Color{1, 0, 0, 1}));
    EXPECT_FALSE(target.isDrawing());
    EXPECT_EQ(target.getPixel(1, 1), kBlack);
}

}  // namespace

namespace {

// A rounded outline on pixel centres: the straight parts of a 1-pixel stroke fill whole
// pixels and leave their neighbours alone, a 2-pixel stroke covers half of each neighbour,
// and the corners are cut round.
TEST(Surface, RoundedRectangleEdgesLieOnPixelCentres)
{
    Platform::Draw::WindowTarget target;
    target.resize(20, 16);
    const SolidColorBrush black(Color{0, 0, 0, 1});
    const SolidColorBrush red(Color{1, 0, 0, 1});
    const auto redOf = [&target](int x, int y) { return static_cast<int>((target.getPixel(x, y) >> 16) & 0xff); };

    target.beginDraw();
    target.fillRectangle(RectF{0, 0, 20, 16}, black);
    target.drawRoundedRectangle(RectF{2.5f, 2.5f, 17.5f, 12.5f}, 3.0f, red, 1.0f);
    ASSERT_EQ(target.endDraw(), 0);
    struct Probe {
        int x, y, red;
    };
    const std::vector<Probe> thin = {
        {10, 2, 255}, {10, 12, 255}, {2, 7, 255}, {17, 7, 255},  // on the edges
        {10, 1, 0},   {10, 3, 0},    {1, 7, 0},   {3, 7, 0},     // beside them
        {10, 7, 0},                                               // inside
    };
    for (const Probe& p : thin) {
        EXPECT_EQ(redOf(p.x, p.y), p.red) << p.x << "," << p.y;
    }
    // The corner pixel lies off the arc.
    EXPECT_LT(redOf(2, 2), 128);

    target.beginDraw();
    target.fillRectangle(RectF{0, 0, 20, 16}, black);
    target.drawRoundedRectangle(RectF{2.5f, 2.5f, 17.5f, 12.5f}, 3.0f, red, 2.0f);
    ASSERT_EQ(target.endDraw(), 0);
    EXPECT_EQ(redOf(10, 2), 255);
    EXPECT_NEAR(redOf(10, 1), 128, 3);
    EXPECT_NEAR(redOf(10, 3), 128, 3);
    EXPECT_EQ(redOf(10, 0), 0);
    EXPECT_EQ(redOf(10, 7), 0);
}


// Below full size the multi-sample mode averages every source pixel it covers, made once
// per bitmap and size; enlarging it interpolates; nearest keeps blocks.
TEST(Surface, BitmapSamplingByInterpolation)
{
    using Platform::Draw::Interpolation;
    // Every fourth column white: a box average over four columns is a quarter white, while a
    // bilinear sample between two of them sees only black.
    auto stripes = std::make_unique<Platform::Draw::Bitmap>(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            reinterpret_cast<std::uint32_t*>(stripes->impl().image.scanLine(y))[x] = x % 4 != 3 ? kBlack : 0xFFFFFFFFu;
        }
    }
    Platform::Draw::WindowTarget target;
    target.resize(16, 16);
    const SolidColorBrush red(Color{1, 0, 0, 1});
    const auto draw = [&](const RectF& where, Interpolation interpolation) {
        target.beginDraw();
        target.fillRectangle(RectF{0, 0, 16, 16}, red);
        target.drawBitmap(*stripes, where, 1.0f, interpolation);
        ASSERT_EQ(target.endDraw(), 0);
    };
    draw(RectF{0, 0, 2, 2}, Interpolation::MultiSampleLinear);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const std::uint32_t p = target.getPixel(x, y);
            EXPECT_NEAR(int(p >> 16 & 0xff), 64, 2) << x << "," << y;
            EXPECT_NEAR(int(p & 0xff), 64, 2) << x << "," << y;
        }
    }
    EXPECT_EQ(target.getPixel(2, 0), kRed);
    // The shrink is kept for that size and made again for another.
    const qint64 kept = stripes->impl().shrunk.cacheKey();
    draw(RectF{4, 4, 6, 6}, Interpolation::MultiSampleLinear);
    EXPECT_EQ(stripes->impl().shrunk.cacheKey(), kept);
    draw(RectF{0, 0, 4, 4}, Interpolation::MultiSampleLinear);
    EXPECT_NE(stripes->impl().shrunk.cacheKey(), kept);
    EXPECT_EQ(stripes->impl().shrunk.width(), 4);

    // Twice the size: nearest keeps two-pixel blocks of pure black and white.
    draw(RectF{0, 0, 16, 16}, Interpolation::NearestNeighbor);
    EXPECT_EQ(target.getPixel(5, 0), kBlack);
    EXPECT_EQ(target.getPixel(6, 0), 0xFFFFFFFFu);
    EXPECT_EQ(target.getPixel(7, 0), 0xFFFFFFFFu);
    EXPECT_EQ(target.getPixel(8, 0), kBlack);
    // Enlarging in the multi-sample mode interpolates: greys between the columns.
    draw(RectF{0, 0, 16, 16}, Interpolation::MultiSampleLinear);
    bool grey = false;
    for (int x = 0; x < 16; ++x) {
        const int value = int(target.getPixel(x, 8) & 0xff);
        grey = grey || (value > 20 && value < 235);
    }
    EXPECT_TRUE(grey);
}
}  // namespace
