/*
 * Runs pixel scripts on a small object image and a frame buffer, then reads the textures back to
 * compare them with pictures worked out on the processor. Scripts choose their source and
 * destination with pixeloption; the image is the object and frameBuffer is what they call 'frm'.
 * Tests upload a new image before a run, since writes change it in place. Reads come from a
 * picture taken earlier in the run, which is why the order of get, put and pixeloption inside a
 * script matters.
 */
#include "script/ScriptPixelFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ScriptFunctionRun.h"
#include "media/RenderBuffer.h"
#include "media/ShaderTestSupport.h"
#include "platform/gpu/ContextScope.h"
#include "render/ResourceCache.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// The pixel and buffer functions on llvmpipe: an object image and a frame of
// their own, and a resource cache, for every run.
class ScriptPixelFunctionsTest : public ScriptFunctionRun {
protected:
    void SetUp() override
    {
        ShaderTest::shared();
        context.resourceCache = &cache;
        frameBuffer = std::make_unique<Media::RenderBuffer>(10, 1, 0);
        // The view holds a plain pointer, so the fixture must keep the buffer for as long as
        // scripts run.
        context.view.target = frameBuffer.get();
    }

    // Gives the frame the size of the picture and then draws the picture into it. Creating the
    // texture comes first, because the draw needs something to land in.
    void setFrame(const Image& picture)
    {
        auto uploaded = ShaderTest::upload(picture);
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        frameBuffer->createTexture2D(static_cast<std::uint32_t>(picture.width), static_cast<std::uint32_t>(picture.height));
        ShaderTest::set().copyShader.draw(*frameBuffer, *uploaded);
    }

    Image frameImage()
    {
        std::unique_ptr<Media::ResourceBuffer> copy = frameBuffer->copyToResourceBuffer(true);
        return ShaderTest::readBack(*copy);
    }

    // A colour given in bytes, as fractions: 128 becomes 128 / 255, about 0.502, and not exactly
    // one half.
    static Pixel bytes(int r, int g, int b, int a)
    {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    Render::ResourceCache cache{1 << 24};
    std::unique_ptr<Media::RenderBuffer> frameBuffer;
};

TEST_F(ScriptPixelFunctionsTest, ReadsInEachValueType)
{
    // A value type set by pixeloption holds for later calls that name none, and a type given in
    // the call wins over it, as in the 'col' row. Leaving out y reads row 0. Without arguments the
    // call returns the size of the current source, 2x1 for the object and 3x2 for the frame.
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"local c, a = obj.getpixel(0, 0) result = string.format('%06X %g', c, a)", "FF0000 1"},
        {"local r, g, b, a = obj.getpixel(1, 0, 'rgb') result = r..','..g..','..b..','..a", "128,64,32,255"},
        {"local y, cb, cr, a = obj.getpixel(1, 0, 'yc') result = y..','..cb..','..cr..','..a", "1277,-431,556,4096"},
        {"obj.pixeloption('type', 'yc') local y, cb, cr, a = obj.getpixel(1) result = y..','..cb..','..cr..','..a",
         "1277,-431,556,4096"},
        {"obj.pixeloption('type', 'rgb') local c = obj.getpixel(1, 0, 'col') result = string.format('%06X', c)",
         "804020"},
        {"local w, h = obj.getpixel() result = w..'x'..h", "2x1"},
        {"local w, h = obj.putpixel() result = w..'x'..h", "2x1"},
        {"obj.pixeloption('get', 'frm') local w, h = obj.getpixel() result = w..'x'..h", "3x2"},
        {"obj.pixeloption('get', 'frm') local r, g, b = obj.getpixel(2, 1, 'rgb') result = r..','..g..','..b",
         "0,0,255"},
    };
    // Blue stands only at (2, 1), a place the 2x1 object doesn't have, so the last row can get it
    // from the frame alone.
    setFrame(ShaderTest::made(3, 2, [](int x, int y) { return x == 2 && y == 1 ? Pixel{0, 0, 1, 1} : Pixel{}; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Uploaded again for each row, so no row depends on what an earlier script did.
        image = ShaderTest::upload(ShaderTest::made(2, 1, [](int x, int) {
            return x == 0 ? Pixel{1, 0, 0, 1} : bytes(128, 64, 32, 255);
        }));
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.result, c.result);
    }
}

TEST_F(ScriptPixelFunctionsTest, ReadsClampToTheEdges)
{
    // The one green pixel is the bottom left corner. (-5, 10000) is pulled to (0, 49) and finds
    // it; (99, -1) is pulled to (99, 0) and finds red.
    image = ShaderTest::upload(ShaderTest::made(100, 50, [](int x, int y) {
        return x == 0 && y == 49 ? Pixel{0, 1, 0, 1} : Pixel{1, 0, 0, 1};
    }));
    EXPECT_EQ(run("result = string.format('%06X', obj.getpixel(-5, 10000))").result, "00FF00");
    EXPECT_EQ(run("result = string.format('%06X', obj.getpixel(99, -1))").result, "FF0000");
}

// The object's pixels are read as stored and converted on the processor, with no draw: every
// half value, alpha among them, reads as the copy shader drew it into an 8-bit target.
TEST_F(ScriptPixelFunctionsTest, ReadsTheObjectAsTheCopyShaderDrawsItWithoutADraw)
{
    // 127 * 130 is 16510 pixels, enough for the 65536 half values at four to a pixel, which need
    // 16384.
    const int width = 127;
    const int height = 130;
    Image texels = ShaderTest::blank(width, height);
    for (std::uint32_t h = 0; h < 65536; ++h) {
        // Pixel h / 4, channel h % 4: value 7 goes to the alpha of pixel 1. Each bit pattern is
        // stored once, infinities and NaNs included.
        texels.pixels[h / 4][h % 4] = ShaderTest::fromHalf(static_cast<std::uint16_t>(h));
    }
    image = ShaderTest::upload(texels);
    std::string want;
    {
        // The reference picture is the copy shader's own drawing into 8 bits per channel, written
        // out as two hex digits per byte.
        Media::RenderBuffer target(Platform::Gpu::kFormatRgba8Unorm, 1, 0);
        {
            Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
            target.createTexture2D(width, height);
            ShaderTest::set().copyShader.draw(target, *image);
        }
        std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
        target.copyToRGBA(bytes.data());
        for (const std::uint8_t byte : bytes) {
            char text[3];
            std::snprintf(text, sizeof text, "%02x", byte);
            want += text;
        }
    }
    // Taken after the reference draw, so the count covers the script alone and must not move while
    // it reads.
    const std::uint64_t draws = Media::Direct3DService::Get().context->counters().draws;
    // Walks the rows in the same order as the bytes of the reference, and the four returned values
    // fill the four hex fields.
    const Outcome outcome = run(
        "local t = {} for y = 0, 129 do for x = 0, 126 do "
        "t[#t + 1] = string.format('%02x%02x%02x%02x', obj.getpixel(x, y, 'rgb')) end end result = table.concat(t)");
    EXPECT_EQ(Media::Direct3DService::Get().context->counters().draws, draws);
    EXPECT_EQ(outcome.error, "");
    ASSERT_EQ(outcome.result.size(), want.size());
    int differing = 0;
    // Two characters make up one channel. The loop ends after 8 differences so that a general
    // failure doesn't flood the output.
    for (std::size_t i = 0; i < want.size() && differing < 8; i += 2) {
        if (outcome.result.compare(i, 2, want, i, 2) != 0) {
            ADD_FAILURE() << "channel " << i / 2 << ": " << outcome.result.substr(i, 2) << ", the copy shader gives "
                          << want.substr(i, 2);
            ++differing;
        }
    }
}

TEST_F(ScriptPixelFunctionsTest, YcWritesBackExactly)
{
    image = ShaderTest::upload(ShaderTest::blank(2, 1));
    // These are the numbers the read test gets for the bytes 128, 64, 32 and 255, so writing them
    // has to give those bytes back.
    const Outcome outcome = run("obj.pixeloption('type', 'yc') obj.putpixel(1, 0, 1277, -431, 556, 4096)");
    ASSERT_EQ(outcome.error, "");
    const Pixel got = ShaderTest::readBack(*image).at(1, 0);
    const int want[4] = {128, 64, 32, 255};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(std::lround(got[static_cast<std::size_t>(k)] * 255.0f), want[k]) << "channel " << k;
    }
}

// The blend table of the pixel writers, premultiplied colours.
Pixel blendReference(const Pixel& s, const Pixel& d, int blend)
{
    // Modes outside 0 to 3 replace the pixel, alpha included.
    if (blend < 0 || blend > 3) {
        return s;
    }
    // The four modes share this alpha. An opaque source or an opaque destination gives 1.
    const float a = s[3] + d[3] * (1 - s[3]);
    Pixel o{};
    for (std::size_t k = 0; k < 3; ++k) {
        switch (blend) {
        case 0: o[k] = s[k] + d[k] * (1 - s[3]); break;
        case 1: o[k] = d[k] + s[k]; break;
        // Not held at zero: 0.25 less 0.502 is about -0.252, and the written pixel is expected to
        // match that.
        case 2: o[k] = d[k] - s[k]; break;
        default: o[k] = s[k] * d[k] + d[k] * (1 - s[3]); break;
        }
    }
    o[3] = a;
    return o;
}

TEST_F(ScriptPixelFunctionsTest, PutPixelBlendsByTheTable)
{
    const Pixel under{0.25f, 0.125f, 0.5f, 1.0f};
    // One opaque colour and one half transparent. The modes -1 and 4 lie just outside the table on
    // either side.
    for (const Pixel& color : {bytes(128, 0, 0, 255), bytes(255, 128, 64, 128)}) {
        for (int blend = -1; blend <= 4; ++blend) {
            SCOPED_TRACE(::testing::Message() << "blend " << blend << " alpha " << color[3]);
            image = ShaderTest::upload(ShaderTest::blank(3, 3, under));
            char script[200];
            // Rounding undoes the division by 255, so 128, 0, 0 is packed as 0x800000.
            const unsigned rgb = unsigned(std::lround(color[0] * 255)) << 16 |
                                 unsigned(std::lround(color[1] * 255)) << 8 | unsigned(std::lround(color[2] * 255));
            // Nine significant digits carry a float over without loss.
            std::snprintf(script, sizeof script, "obj.pixeloption('blend', %d) obj.putpixel(1, 2, %u, %.9g)", blend,
                          rgb, color[3]);
            ASSERT_EQ(run(script).error, "");
            Image want = ShaderTest::blank(3, 3, under);
            // The script passes plain colour with alpha beside it, while the reference works on
            // colour already multiplied by alpha.
            const Pixel premultiplied{color[0] * color[3], color[1] * color[3], color[2] * color[3], color[3]};
            // The other eight pixels keep the old colour in the wanted picture, so a write to a
            // wrong place is caught as well.
            want(1, 2) = blendReference(premultiplied, under, blend);
            ShaderTest::expectNear(ShaderTest::readBack(*image), want, "putpixel");
        }
    }
    // The case as a user states it: half red added onto a quarter gives three quarters.
    image = ShaderTest::upload(ShaderTest::blank(1, 1, {0.25f, 0, 0, 1}));
    ASSERT_EQ(run("obj.pixeloption('blend', 1) obj.putpixel(0, 0, 0x800000, 1)").error, "");
    // 0x80 is 128 / 255, so the sum is about 0.752; the tolerance allows for that.
    EXPECT_NEAR(ShaderTest::readBack(*image).at(0, 0)[0], 0.75f, 3e-3f);
}

TEST_F(ScriptPixelFunctionsTest, ReadsKeepTheOldPixelUntilGetIsSetAgain)
{
    image = ShaderTest::upload(ShaderTest::blank(4, 4, {1, 0, 0, 1}));
    // The first getpixel fixes what later reads see. The put does reach the image, but it shows
    // only after pixeloption names the source again, even though that is the same object.
    const Outcome outcome = run(
        "local before = obj.getpixel(1, 1) obj.putpixel(1, 1, 0x00FF00, 1) local still = obj.getpixel(1, 1) "
        "obj.pixeloption('get', 'object') local after = obj.getpixel(1, 1) "
        "result = string.format('%06X %06X %06X', before, still, after)");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.result, "FF0000 FF0000 00FF00");
}

TEST_F(ScriptPixelFunctionsTest, CopyPixelWithinAndBetweenImages)
{
    setFrame(ShaderTest::blank(3, 3, {0, 0, 1, 1}));
    image = ShaderTest::upload(ShaderTest::made(3, 3, [](int x, int) { return x == 0 ? Pixel{1, 0, 0, 1} : Pixel{}; }));
    // copypixel takes the destination first and the source second. Red goes from object (0, 0) to
    // (2, 2), then blue from frame (1, 1) to object (2, 0), and last red from object (0, 1) to
    // frame (0, 0).
    ASSERT_EQ(run("obj.copypixel(2, 2, 0, 0) obj.pixeloption('get', 'frm') obj.copypixel(2, 0, 1, 1) "
                  "obj.pixeloption('put', 'frm') obj.pixeloption('get', 'obj') obj.copypixel(0, 0, 0, 1)")
                  .error,
              "");
    const Image object = ShaderTest::readBack(*image);
    ShaderTest::expectNear(
        object,
        ShaderTest::made(3, 3,
                         [](int x, int y) {
                             if (x == 0 || (x == 2 && y == 2)) {
                                 return Pixel{1, 0, 0, 1};
                             }
                             return x == 2 && y == 0 ? Pixel{0, 0, 1, 1} : Pixel{};
                         }),
        "object");
    EXPECT_EQ(frameImage().at(0, 0), (Pixel{1, 0, 0, 1}));
    // A frame pixel that wasn't written keeps its blue.
    EXPECT_EQ(frameImage().at(1, 1), (Pixel{0, 0, 1, 1}));
}

TEST_F(ScriptPixelFunctionsTest, MisuseAndMissingImages)
{
    // Without an image a read returns no values at all, the size is 0x0 and a write passes
    // silently. Writing outside the image is ignored, whereas a read there is pulled to the edge.
    // Only the unknown option and the missing argument raise errors.
    const struct {
        const char* script;
        bool withImage;
        const char* result;
        const char* error;
    } cases[] = {
        {"obj.pixeloption('colour', 1)", true, "nil", "unsupported"},
        {"obj.pixeloption('type')", true, "nil", "bad argument #2"},
        {"result = select('#', obj.getpixel(0, 0))", false, "0", ""},
        {"local w, h = obj.getpixel() result = w..'x'..h", false, "0x0", ""},
        {"obj.putpixel(0, 0, 0xFF0000, 1) result = 'quiet'", false, "quiet", ""},
        {"obj.putpixel(-1, 7, 0xFF0000, 1) result = 'outside'", true, "outside", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Dropped first, so that a row without an image doesn't inherit the one from the row
        // before.
        image.reset();
        if (c.withImage) {
            image = ShaderTest::upload(ShaderTest::blank(2, 2, {0, 0, 0, 1}));
        }
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        if (c.withImage) {
            // None of the rows may change a pixel, neither the failing ones nor the write outside.
            ShaderTest::expectNear(ShaderTest::readBack(*image), ShaderTest::blank(2, 2, {0, 0, 0, 1}), "untouched");
        }
    }
}

}  // namespace
