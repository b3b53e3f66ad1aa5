/*
 * Checks which cursor each shape yields and which shape each resource number maps to. Custom
 * pictures are examined through their masks, whose set pixels show that something is drawn and
 * whose difference shows that two shapes do not share a picture.
 */
#include "platform/ui/Cursors.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QCursor>
#include <QImage>

#include "QtApplication.h"

namespace cursors_test {

namespace {

QImage maskOf(Platform::Ui::CursorShape shape)
{
    return Platform::Ui::cursorOf(shape).mask().toImage();
}

int drawnPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A mask has one bit per pixel, so the index is 0 for transparent and 1 for drawn.
            count += image.pixelIndex(x, y) != 0 ? 1 : 0;
        }
    }
    return count;
}

// The handles' turning and resizing cursors are the program's own pictures; the refused
// drag shows the system's forbidden sign.
TEST(CursorsTest, TheHandleCursorsAreOwnPicturesAndRefusalIsTheForbiddenSign)
{
    TestSupport::ensureQtApplication();
    using Platform::Ui::CursorShape;
    for (const CursorShape shape : {CursorShape::Rotate, CursorShape::Resize}) {
        const QCursor& cursor = Platform::Ui::cursorOf(shape);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), QPoint(16, 9));
        // A blank or nearly blank picture fails here even though its shape and hot spot are right.
        EXPECT_GT(drawnPixels(maskOf(shape)), 20) << static_cast<int>(shape);
    }
    EXPECT_NE(maskOf(CursorShape::Rotate), maskOf(CursorShape::Resize));
    EXPECT_EQ(Platform::Ui::cursorOf(CursorShape::No).shape(), Qt::ForbiddenCursor);
    // What the handles ask for by resource number.
    EXPECT_EQ(Platform::Ui::cursorOfResource(164), CursorShape::Rotate);
    EXPECT_EQ(Platform::Ui::cursorOfResource(166), CursorShape::Resize);
    EXPECT_EQ(Platform::Ui::cursorOfResource(32648), CursorShape::No);
    // A number without a cursor of its own falls back to the arrow.
    EXPECT_EQ(Platform::Ui::cursorOfResource(0), CursorShape::Arrow);
}

}  // namespace

}  // namespace cursors_test
