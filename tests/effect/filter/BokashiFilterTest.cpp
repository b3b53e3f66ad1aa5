/*
 * Compares the GPU blur with the scipy reference and pins down its special cases: the size and
 * edge mode the settings lead to, what a range of 0 does, and what strong light leaves in the
 * margins. The tests take a filter from registered(), upload a picture, run filterVideo or one of
 * the routines blur, boxBlur and blurAlpha, and read the result back. Settings belong to the
 * single instance, while the resources are shared by the instances and created once.
 */
#include "effect/filter/BokashiFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BlurReference.h"
#include "media/Direct3DService.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/media/ShaderTestSupport.h"

namespace bokashi_filter_test {

namespace {

using namespace ShaderTest;
using Buffer = std::unique_ptr<Media::ResourceBuffer>;
using TestSupport::blurReference;

// The prototype creates its resources on the first call, after shared() has run; later calls make
// an instance and point it at them. A new instance for each case keeps the values set in one case
// out of the next.
std::shared_ptr<Effect::BokashiFilter> registered()
{
    shared();
    static std::shared_ptr<Effect::BokashiFilter> prototype = [] {
        auto made = std::make_shared<Effect::BokashiFilter>();
        made->createResource();
        return made;
    }();
    auto instance = std::dynamic_pointer_cast<Effect::BokashiFilter>(prototype->create());
    instance->shareResource(*prototype);
    return instance;
}

// 100 x 50, opaque and translucent texels with a transparent block, so that every edge mode shows.
Image picture()
{
    Image image = fixture(9, 100, 50);
    for (int y = 10; y < 20; ++y) {
        for (int x = 60; x < 75; ++x) {
            image(x, y) = {0, 0, 0, 0};
        }
    }
    return image;
}

// The output grows by the reach of the blur on both sides of an axis, unless the size is kept.
// With aspect 50, size 10 stays 10 across and becomes 5 down, so 100 x 50 turns into 100 + 20 by
// 50 + 10. The cases that keep the size are compared with reference mode 2, the growing ones with
// mode 0.
TEST(BokashiFilter, MatchesUniformFilterPassesPerAxis)
{
    const Image image = picture();
    struct Case {
        const char* name;
        double range;
        double aspect;
        double strength;
        bool fixed;
        bool frameBuffer;
        int width, height;  // expected size
        int mode;           // of the reference
        // The rounded strength, not the filter's value: 0.4 counts as 0 and 0.5 as 1.
        int referenceStrength;
        // Twice as wide for the exponential cases, where the way there and back adds rounding of
        // its own.
        float tolerance;
    };
    const Case cases[] = {
        {"範囲 5 grows 100 x 50 to 110 x 60", 5, 0, 0, false, false, 110, 60, 0, 0, 3e-3f},
        {"範囲 1: one pass per axis", 1, 0, 0, false, false, 102, 52, 0, 0, 3e-3f},
        {"縦横比 100: horizontal only", 8, 100, 0, false, false, 116, 50, 0, 0, 3e-3f},
        {"縦横比 -100: vertical only", 8, -100, 0, false, false, 100, 66, 0, 0, 3e-3f},
        {"縦横比 50, size 10: vertical 5", 10, 50, 0, false, false, 120, 60, 0, 0, 3e-3f},
        {"サイズ固定 repeats the edge", 7, 0, 0, true, false, 100, 50, 2, 0, 3e-3f},
        {"the frame-buffer flag keeps the size", 7, 0, 0, false, true, 100, 50, 2, 0, 3e-3f},
        {"size 99", 99, 0, 0, false, false, 298, 248, 0, 0, 3e-3f},
        {"size 100", 100, 0, 0, false, false, 300, 250, 0, 0, 3e-3f},
        {"size 100 fixed", 100, 0, 0, true, false, 100, 50, 2, 0, 3e-3f},
        {"光の強さ 0.4 is the plain blur", 6, 0, 0.4, false, false, 112, 62, 0, 0, 3e-3f},
        {"光の強さ 0.5 blurs in the exponential domain", 6, 0, 0.5, false, false, 112, 62, 0, 1, 6e-3f},
        {"光の強さ 0.5 fixed", 6, 0, 0.5, true, false, 100, 50, 2, 1, 6e-3f},
    };
    Render::RenderVideoTargetObject context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto blur = registered();
        blur->range.setValueAt(c.range, 0);
        blur->aspect.setValueAt(c.aspect, 0);
        blur->lightStrength.setValueAt(c.strength, 0);
        blur->fixedSize.value = c.fixed;
        // One context serves the whole table, so the flag is written for each case, or a set one
        // would carry over.
        context.frameBuffer = c.frameBuffer;
        Buffer out = blur->filterVideo(context, upload(image));
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.width));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.height));
        const float ratio = static_cast<float>(c.aspect * 0.01);
        const Image want = blurReference(image, static_cast<int>(c.range), ratio, c.mode, c.referenceStrength);
        // Holds the table against the reference as well, before texels of differing sizes could be
        // compared.
        ASSERT_EQ(want.width, c.width);
        expectNear(readBack(*out), want, c.name, c.tolerance);
    }
}

TEST(BokashiFilter, EdgeModesOfTheRoutineMatchTheReference)
{
    const Image image = picture();
    auto blur = registered();
    // Mode 1 fades toward the border, any unknown mode acts as 0; boxBlur is one box per axis.
    for (int mode : {1, 2, 7}) {
        SCOPED_TRACE(mode);
        Buffer out = blur->blur(upload(image), 9, 0.0f, mode);
        expectNear(readBack(*out), blurReference(image, 9, 0.0f, mode == 7 ? 0 : mode, 0), "blur", 3e-3f);
    }
    // boxBlur: one plain box per axis, at a small and a large radius.
    for (int radius : {4, 200}) {
        // At radius 200 the box spans 401 texels, wider and taller than the 100 x 50 picture, so a
        // window can take in both borders at once.
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << "boxBlur " << radius << " mode " << mode);
            Buffer out = blur->boxBlur(upload(image), radius, mode);
            expectNear(readBack(*out), blurReference(image, radius, 0.0f, mode, 0, true), "boxBlur", 3e-3f);
        }
    }
}

// A single-channel 32-bit float buffer read back as one value a texel.
std::vector<float> readSingle(Media::ResourceBuffer& buffer)
{
    auto& d3d = Media::Direct3DService::Get();
    Platform::Gpu::ContextScope scope(*d3d.device);
    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
    EXPECT_GE(d3d.device->createStagingTexture(buffer.texture->desc(), staging), 0);
    EXPECT_GE(d3d.context->copyResource(staging, buffer.texture), 0);
    Platform::Gpu::MappedSubresource mapped;
    EXPECT_GE(d3d.context->map(staging, mapped), 0);
    std::vector<float> values;
    for (std::uint32_t y = 0; y < buffer.height; ++y) {
        // Rows of a mapped texture may be padded, so the step from row to row is rowPitch bytes,
        // not width floats. The returned vector has no padding: texel (x, y) is at y * width + x.
        const auto* row = reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(mapped.data)
                                                         + static_cast<std::size_t>(y) * mapped.rowPitch);
        values.insert(values.end(), row, row + buffer.width);
    }
    d3d.context->unmap(staging);
    return values;
}

// The alpha alone, as blur (image, size, 0, 0) blurs it: the picture's edges, its hole and segment
// boundaries of the running sums (a picture taller and wider than one segment) included.
TEST(BokashiFilter, BlurAlphaIsTheBlurredAlphaInOneChannel)
{
    Image image = picture();
    for (int y = 0; y < image.height; ++y) {
        // The last column gets an even alpha of 0.3, so the picture ends in a translucent edge of
        // known value there.
        image(99, y) = {0.2f, 0.1f, 0.0f, 0.3f};
    }
    auto blur = registered();
    for (int size : {0, 1, 2, 5, 10, 33}) {
        SCOPED_TRACE(size);
        Buffer source = upload(image);
        Buffer out = blur->blurAlpha(*source, size);
        // The buffer is passed by reference here and has to keep its texture; blur takes the
        // buffer over instead.
        ASSERT_NE(source->texture, nullptr);
        EXPECT_EQ(out->format, Platform::Gpu::kFormatR32Float);
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(image.width + 2 * size));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(image.height + 2 * size));
        const Image want = blurReference(image, size, 0.0f, 0, 0);
        const std::vector<float> got = readSingle(*out);
        for (int y = 0; y < want.height; ++y) {
            for (int x = 0; x < want.width; ++x) {
                const float expected = want.at(x, y)[3];
                // An absolute part for the faint margins plus a relative one: an expected 1 may be
                // off by 2e-4, an expected 0 by 1e-4.
                ASSERT_NEAR(got[static_cast<std::size_t>(y * want.width + x)], expected, 1e-4f + expected * 1e-4f)
                    << x << ", " << y;
            }
        }
    }
}

// With nothing to blur the filter hands back the same buffer, not a copy, and an aspect other than
// 0 doesn't change that. The raw pointer is taken before the move, since input is empty
// afterwards.
TEST(BokashiFilter, ZeroRangePassesTheBufferItself)
{
    auto blur = registered();
    blur->range.setValueAt(0, 0);
    blur->aspect.setValueAt(40, 0);
    Render::RenderVideoTargetObject context;
    Buffer input = upload(picture());
    Media::ResourceBuffer* raw = input.get();
    EXPECT_EQ(blur->filterVideo(context, std::move(input)).get(), raw);
}

// Outside the picture the exponential domain reads 0, below e: the way back must not go negative.
TEST(BokashiFilter, StrongLightLeavesFiniteNonNegativeMargins)
{
    auto blur = registered();
    blur->range.setValueAt(40, 0);
    blur->lightStrength.setValueAt(60, 0);
    Render::RenderVideoTargetObject context;
    Buffer out = blur->filterVideo(context, upload(picture()));
    // 100 + 2 * 40.
    ASSERT_EQ(out->width, 180u);
    const Image got = readBack(*out);
    for (const Pixel& p : got.pixels) {
        for (float c : p) {
            ASSERT_TRUE(std::isfinite(c));
            ASSERT_GE(c, 0.0f);
        }
    }
    // The corner holds a sliver of the picture, below e in that domain: no colour on the way back.
    const Pixel corner = got.at(0, 0);
    // Compared exactly, because a small leftover would show as a tint in the margin. Alpha is left
    // out, as the corner may still hold some coverage.
    EXPECT_EQ(corner[0], 0.0f);
    EXPECT_EQ(corner[1], 0.0f);
    EXPECT_EQ(corner[2], 0.0f);
}

}  // namespace

}  // namespace bokashi_filter_test
