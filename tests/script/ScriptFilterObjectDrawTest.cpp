// A script filter of a filter object draws through the filter object's own drawing part.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptFunctionRun.h"
#include "effect/object/FilterObject.h"
#include "media/RenderBuffer.h"
#include "media/ShaderTestSupport.h"
#include "render/ResourceCache.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// The frame's centre, (8, 4), is the origin that the positions in obj.draw count from.
constexpr int kDrawWidth = 16;
constexpr int kDrawHeight = 8;
const Pixel kRed{1.0f, 0.0f, 0.0f, 1.0f};
const Pixel kClear{0.0f, 0.0f, 0.0f, 0.0f};

class ScriptFilterObjectDrawTest : public ScriptFunctionRun {
protected:
    void SetUp() override
    {
        // Has to come first, as the render buffer and the uploads below need the GPU services.
        // That is also why frame is a pointer filled here and not a plain member.
        ShaderTest::shared();
        frame = std::make_unique<Media::RenderBuffer>();
        frame->createTexture2D(kDrawWidth, kDrawHeight);
        // Gives each pixel a known value, so that the tests can compare the whole frame and not
        // just the part drawn to.
        ShaderTest::set().copyShader.draw(*frame, *ShaderTest::upload(ShaderTest::blank(kDrawWidth, kDrawHeight)));
        // The filter object stands first and the script after it, in place of the list the base
        // fixture made.
        object->effects.list = {std::make_shared<Effect::FilterObject>(), filter};
        context.view.target = frame.get();
        context.resourceCache = &cache;
        // As the filter object runs its filters.
        context.frameBuffer = true;
    }

    Render::ResourceCache cache{1 << 24};
    // Made once the GPU services exist.
    std::unique_ptr<Media::RenderBuffer> frame;
};

TEST_F(ScriptFilterObjectDrawTest, ObjDrawLandsInTheFrame)
{
    image = ShaderTest::upload(ShaderTest::blank(4, 2, kRed));
    const Outcome outcome = run("obj.draw(3, -2)");
    ASSERT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.drawn);
    EXPECT_NE(image, nullptr) << "the filter object keeps the picture for its chain";
    // 4 x 2 centred at (8 + 3, 4 - 2): columns 9 to 12, rows 1 and 2.
    const Image want = ShaderTest::made(kDrawWidth, kDrawHeight, [](int x, int y) {
        // The upper bounds are exclusive: 9 to 12 is four columns, 1 and 2 are two rows.
        return x >= 9 && x < 13 && y >= 1 && y < 3 ? kRed : kClear;
    });
    ShaderTest::expectNear(ShaderTest::readBack(*frame->copyToResourceBuffer(true)), want, "frame");
}

TEST_F(ScriptFilterObjectDrawTest, ADrawTargetIsDrawnByTheFilterObject)
{
    image = ShaderTest::upload(ShaderTest::blank(2, 2, kRed));
    const Outcome outcome = run("obj.setoption('drawtarget', 'tempbuffer', 8, 8) obj.draw(0, 0, 0, 2)");
    ASSERT_EQ(outcome.error, "");
    // The picture went to the temporary buffer, so the run must not count as having drawn the
    // object.
    EXPECT_FALSE(outcome.drawn);
    EXPECT_TRUE(lines().empty());
    const Image got = ShaderTest::readBack(*cache.find("tempbuffer"));
    // Scale 2 covers the middle 4 x 4 pixels.
    EXPECT_NEAR(got.at(3, 3)[0], 1.0f, 2e-3f);
    EXPECT_NEAR(got.at(4, 4)[3], 1.0f, 2e-3f);
    // The drawn square covers 2 to 5 both ways in the 8 x 8 buffer. The points 1 and 6 lie just
    // outside it, 3 and 4 well inside.
    EXPECT_EQ(got.at(1, 1)[3], 0.0f);
    EXPECT_EQ(got.at(6, 6)[3], 0.0f);
    ShaderTest::expectNear(ShaderTest::readBack(*frame->copyToResourceBuffer(true)),
                           ShaderTest::blank(kDrawWidth, kDrawHeight), "the frame is left alone");
}

}  // namespace
