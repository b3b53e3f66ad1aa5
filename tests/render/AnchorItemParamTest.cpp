#include "render/AnchorItemParam.h"

#include <gtest/gtest.h>

namespace anchor_item_param_test {

namespace {

using Anchor::AnchorItemParam;
using Platform::Math::Matrix;
using Platform::Math::Vector4;

// A perspective to preview pixels: the eye 1000 in front of the plane z = 0, one unit a pixel
// there, the picture's centre at pixel (400, 300).
Matrix pixelPerspective()
{
    Matrix m = Platform::Math::identity();
    m.m[2][0] = 400.0f / 1000.0f;
    m.m[2][1] = 300.0f / 1000.0f;
    m.m[2][3] = 1.0f / 1000.0f;
    m.m[3][0] = 400.0f;
    m.m[3][1] = 300.0f;
    return m;
}

// A point and its pixel stay together: a mouse movement of the pixels a point moved by gives the
// world point the mouse is over, at the depth of the drag's start.
TEST(AnchorItemParamTest, ScreenPositionsAndTheMousePointAgree)
{
    const Matrix view = pixelPerspective();
    const struct {
        Vector4 point;
        float x, y;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f, 1.0f}, 400.0f, 300.0f},
        {{50.0f, -20.0f, 0.0f, 1.0f}, 450.0f, 280.0f},
        // Twice as far: half the size.
        {{50.0f, -20.0f, 1000.0f, 1.0f}, 425.0f, 290.0f},
    };
    for (const auto& c : cases) {
        const Vector4 screen = AnchorItemParam::projectToScreen(c.point, view);
        EXPECT_NEAR(screen.x, c.x, 1e-3f);
        EXPECT_NEAR(screen.y, c.y, 1e-3f);
        EXPECT_FLOAT_EQ(screen.w, 1.0f);

        AnchorItemParam record;
        record.view = view;
        record.point = c.point;
        record.mouseX = 10;
        record.mouseY = -6;
        const Vector4 mouse = record.mousePoint();
        EXPECT_NEAR(mouse.z, c.point.z, 1e-2f);
        const Vector4 under = AnchorItemParam::projectToScreen(mouse, view);
        EXPECT_NEAR(under.x, c.x + 10.0f, 1e-2f);
        EXPECT_NEAR(under.y, c.y - 6.0f, 1e-2f);
    }
    // A point on the eye's plane shows nowhere.
    EXPECT_FLOAT_EQ(AnchorItemParam::projectToScreen({0.0f, 0.0f, -1000.0f, 1.0f}, view).w, 0.0f);
}

}  // namespace

}  // namespace anchor_item_param_test
