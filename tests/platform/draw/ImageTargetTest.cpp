/*
 * Checks ImageTarget by reading its pixel memory: create hands the target over through a
 * unique_ptr and returns a status, and a beginDraw and endDraw pair runs before getBits is read.
 * Covered are row layout, rejected arguments and the clear colour.
 */
#include "platform/draw/ImageTarget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using Platform::Draw::ImageTarget;

// The image a texture is made from: laid out as the format, cleared as asked, drawn on.
TEST(ImageTarget, RowsAreLaidOutAsTheTextureFormat)
{
    struct Case {
        std::uint32_t format;
        std::uint32_t bytesPerPixel;
    };
    for (const Case& c : {Case{10, 8}, Case{28, 4}, Case{87, 4}, Case{65, 1}}) {
        SCOPED_TRACE(c.format);
        std::unique_ptr<ImageTarget> target;
        ASSERT_EQ(ImageTarget::create(c.format, 7, 3, target), Platform::Os::kOk);
        // A row may be padded, so the pitch is only bounded below: 56 bytes for format 10, 7 for
        // format 65. The loops step by pitch and skip any padding.
        EXPECT_GE(target->getPitch(), 7 * c.bytesPerPixel);
        EXPECT_EQ(target->getByteSize(), target->getPitch() * 3);
        target->beginDraw();
        target->endDraw();
        const auto* bytes = static_cast<const std::uint8_t*>(target->getBits());
        for (std::uint32_t y = 0; y < 3; ++y) {
            for (std::uint32_t i = 0; i < 7 * c.bytesPerPixel; ++i) {
                ASSERT_EQ(bytes[y * target->getPitch() + i], 0) << "transparent is all zero";
            }
        }
    }
    std::unique_ptr<ImageTarget> target;
    EXPECT_EQ(ImageTarget::create(2, 4, 4, target), Platform::Os::kInvalidArgument);
    EXPECT_EQ(ImageTarget::create(28, 0, 4, target), Platform::Os::kInvalidArgument);
    // Neither failed create may leave a target behind.
    EXPECT_EQ(target, nullptr);
}

TEST(ImageTarget, AClearColourIsWhereTheDrawingStarts)
{
    std::unique_ptr<ImageTarget> target;
    ASSERT_EQ(ImageTarget::create(28, 4, 2, target), Platform::Os::kOk);
    const float half[4] = {0.25f, 0.0f, 0.5f, 0.5f};
    target->setCleared(half);
    target->beginDraw();
    // Covers pixel (0, 0) alone, so bytes 4 to 7 still hold the clear colour.
    target->fillRectangle({0, 0, 1, 1}, Platform::Draw::SolidColorBrush({0.0f, 1.0f, 0.0f, 1.0f}));
    target->endDraw();
    const auto* bytes = static_cast<const std::uint8_t*>(target->getBits());
    // Premultiplied RGBA bytes: the drawn pixel, then the cleared one.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 255);
    EXPECT_EQ(bytes[3], 255);
    // The clear colour counts as already premultiplied: 0.25 * 255 = 63.75, not halved again by
    // the 0.5 alpha.
    EXPECT_NEAR(bytes[4], 64, 1);
    EXPECT_EQ(bytes[5], 0);
    EXPECT_NEAR(bytes[6], 128, 1);
    EXPECT_NEAR(bytes[7], 128, 1);
}

}  // namespace
