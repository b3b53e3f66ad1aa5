/*
 * Saves a strip of a window's picture with pushImage, puts it back with popImage, and compares
 * pixels read straight from the window's target. The fixture paints varied pixels around the
 * strip; the tests then draw over it, move the control or change the strip's size between the
 * calls. The position array is shared with the image, and a pop uses the values it holds at that
 * moment. Popping has to work both outside a paint and inside one that is already open.
 */
#include "media/RenderTargetWindow.h"
#include "media/WindowTemporaryImage.h"
#include "platform/draw/Surface.h"

#include "UiEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace window_temporary_image_test {

namespace {

// Runs while globals are initialised, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestSupport::UiEnvironment);

using Platform::Draw::Color;
using Platform::Draw::SolidColorBrush;

class WindowTemporaryImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.createRenderTarget(nullptr);
        window.resize(200, 100);
        control.placeOn(window);
        // A picture with a different value in every pixel of the strip's neighbourhood.
        Media::RenderTarget::DrawScope scope(window);
        for (int y = 0; y < 100; ++y) {
            for (int x = 95; x < 130; ++x) {
                // Red follows x and green follows y, so a strip put back one pixel off would
                // differ from the snapshot; a flat fill would hide that.
                SolidColorBrush brush(Color{x / 255.0f, y / 255.0f, (x * y % 256) / 255.0f, 1.0f});
                window.fillRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                                     static_cast<float>(y + 1), &brush);
            }
        }
    }

    std::vector<std::uint32_t> snapshot()
    {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                pixels.push_back(window.target->getPixel(x, y));
            }
        }
        return pixels;
    }

    Media::RenderTargetWindow window;
    Media::RenderTarget control;
    std::int32_t position[2] = {100, 40};
    SolidColorBrush black{Color{0, 0, 0, 1}};
};

TEST_F(WindowTemporaryImageTest, PopBeforePushDrawsNothing)
{
    const auto before = snapshot();
    Media::WindowTemporaryImage image;
    image.popImage();
    EXPECT_EQ(window.drawDepth, 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(WindowTemporaryImageTest, PopRestoresTheStripExactly)
{
    const auto before = snapshot();
    Media::WindowTemporaryImage image;
    image.pushImage(position, &control, 10, 1, 30);
    {
        // The mark: a line through the strip.
        Media::RenderTarget::DrawScope scope(window);
        // Position 100,40 plus offset 10 puts the strip at x 110 to 111 and y 40 to 70, exactly
        // the area filled here. The scope closes before the pop, so popImage runs outside a paint.
        window.fillRectangle(110, 40, 111, 70, &black);
    }
    EXPECT_NE(snapshot(), before);
    image.popImage();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(image.y, 0);
}

TEST_F(WindowTemporaryImageTest, PopFollowsTheControlPositionAndKeepsTheStrip)
{
    Media::WindowTemporaryImage image;
    image.pushImage(position, &control, 10, 2, 5);
    const std::uint32_t saved = window.target->getPixel(111, 42);
    // The strip covered columns 110 and 111. With the control at 0 it lands on columns 10 and 11,
    // so old pixel 111 must appear at 11, which SetUp left unpainted.
    position[0] = 0;
    image.popImage();
    EXPECT_EQ(window.target->getPixel(11, 42), saved);
    image.popImage();
    EXPECT_EQ(window.target->getPixel(11, 42), saved);
}

TEST_F(WindowTemporaryImageTest, BitmapIsMadeAgainOnlyForAnotherSize)
{
    Media::WindowTemporaryImage image;
    image.pushImage(position, &control, 10, 1, 30);
    const auto* first = image.bitmap.get();
    ASSERT_EQ(first->getWidth(), 1);
    image.pushImage(position, &control, 20, 1, 30);
    EXPECT_EQ(image.bitmap.get(), first);
    EXPECT_EQ(image.x, 20);
    // The old bitmap is freed first, so the new one may reuse its address: its size tells them apart.
    image.pushImage(position, &control, 20, 3, 30);
    EXPECT_EQ(image.bitmap.get()->getWidth(), 3);
}

TEST_F(WindowTemporaryImageTest, PopInsideAPaintNeitherBeginsNorEnds)
{
    Media::WindowTemporaryImage image;
    image.pushImage(position, &control, 10, 1, 30);
    // This scope already makes the depth 1, so an unmatched begin or end inside popImage would
    // leave 2 or 0.
    Media::RenderTarget::DrawScope scope(window);
    image.popImage();
    EXPECT_EQ(window.drawDepth, 1);
    EXPECT_TRUE(window.target->isDrawing());
}

}  // namespace

}  // namespace window_temporary_image_test
