/*
 * Checks RenderBuffer::resizeFrom() against a resampler written out on the CPU. A source image is
 * uploaded and drawn into a frame, single or multisampled, then resized into a second buffer,
 * copied out and compared with the reference. The reference works on the width first and the
 * height second, rounding after each pass as the half-float targets do. Both tests call shared()
 * before they touch the Direct3D service.
 */
#include "media/RenderBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ShaderTestSupport.h"
#include "media/Direct3DService.h"

namespace resize_from_test {

namespace {

using namespace ShaderTest;

// One axis of the separable resampler as the frame output expects it: linear
// between two texels when enlarging, a cover-weighted box when reducing.
Image resampleAxis(const Image& source, int size, bool horizontal)
{
    const int from = horizontal ? source.width : source.height;
    const int limit = from - 1;
    // Source texels per output pixel: going from 4 to 10 gives 0.4, and from 9 to 4 gives 2.25.
    const float ratio = 1.0f / (static_cast<float>(size) / static_cast<float>(from));
    const bool enlarge = size > from;
    Image out = blank(horizontal ? size : source.width, horizontal ? source.height : size);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const int p = horizontal ? x : y;
            auto texel = [&](int k) { return horizontal ? source.at(k, y) : source.at(x, k); };
            Pixel c{};
            if (enlarge) {
                // Maps the output pixel's centre into the source. From 4 to 10, pixel 1 gives 1.5
                // * 0.4 - 0.5 = 0.1, a blend of texels 0 and 1 with weight 0.1. Pixel 9 gives 3.3,
                // where the clamp makes both neighbours texel 3. The cast truncates towards zero,
                // so pixel 0 at -0.3 has index 0 and weight -0.3.
                const float s = (static_cast<float>(p) + 0.5f) * ratio - 0.5f;
                const int i0 = static_cast<int>(s);
                const float t = s - static_cast<float>(i0);
                c = mix(texel(std::clamp(i0, 0, limit)), texel(std::clamp(i0 + 1, 0, limit)), t);
            } else {
                // The output pixel covers the source from start to end, and every texel counts by
                // the part covered. From 9 to 4, pixel 1 covers 2.25 to 4.5: texel 2 weighs 0.75,
                // texel 3 weighs 1 and texel 4 weighs 0.5, which add up to 2.25.
                const float start = static_cast<float>(p) * ratio;
                const float end = start + ratio;
                int i = static_cast<int>(start);
                c = scale(texel(std::min(i, limit)), 1.0f - (start - static_cast<float>(i)));
                for (float k = static_cast<float>(i + 1); k < end; k += 1.0f) {
                    ++i;
                    const Pixel w = scale(texel(std::min(i, limit)), std::min(end - k, 1.0f));
                    for (std::size_t ch = 0; ch < 4; ++ch) {
                        c[ch] += w[ch];
                    }
                }
                // Divides by the length covered, so the weights add up to 1 and an even image
                // keeps its value.
                c = scale(c, 1.0f / ratio);
            }
            for (float& v : c) {
                v = quantised(v);  // the passes store half floats
            }
            out(x, y) = c;
        }
    }
    return out;
}

Image resampleReference(const Image& source, int width, int height)
{
    Image image = source;
    // An axis that keeps its size gets no pass and so no extra rounding; with both sizes equal the
    // source comes back unchanged.
    if (width != source.width) {
        image = resampleAxis(image, width, true);
    }
    if (height != source.height) {
        image = resampleAxis(image, height, false);
    }
    return image;
}

std::unique_ptr<Media::RenderBuffer> frameOf(const Image& image, std::uint32_t sampleCount)
{
    // The frame takes the service's own pixel format, as do the resize targets in the tests below.
    const std::uint32_t format = Media::Direct3DService::Get().pixelFormat;
    auto frame = std::make_unique<Media::RenderBuffer>(format, sampleCount, 0);
    // With a sample count above 1 the resize has to resolve the samples first; the multisampled
    // cases go through here.
    frame->createTexture2D(static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height));
    auto texture = upload(image);
    set().copyShader.draw(*frame, *texture);
    return frame;
}

Image readFrame(Media::RenderBuffer& frame)
{
    auto copy = frame.copyToResourceBuffer(true);
    return readBack(*copy);
}

TEST(ResizeFrom, MatchesTheSeparableReference)
{
    shared();
    struct Case {
        const char* what;
        int fromWidth, fromHeight, toWidth, toHeight;
        std::uint32_t sampleCount;
    };
    // Between them the cases enlarge, reduce by whole and fractional ratios, leave one axis alone,
    // mix directions and repeat the size with and without multisampling.
    const Case cases[] = {
        {"up both", 4, 3, 10, 7, 1},
        {"down both", 9, 8, 4, 3, 1},
        {"down by half", 8, 6, 4, 3, 1},
        {"one axis: width only, up", 4, 5, 11, 5, 1},
        {"one axis: height only, down", 6, 9, 6, 4, 1},
        {"up one axis, down the other", 5, 9, 12, 4, 1},
        {"multisampled frame", 6, 4, 3, 9, 4},
        {"same size is a copy", 5, 4, 5, 4, 1},
        {"same size, multisampled", 5, 4, 5, 4, 4},
    };
    for (const Case& c : cases) {
        const Image source = fixture(7, c.fromWidth, c.fromHeight);
        auto frame = frameOf(source, c.sampleCount);
        Media::RenderBuffer target(Media::Direct3DService::Get().pixelFormat, 1, 0);
        target.createTexture2D(static_cast<std::uint32_t>(c.toWidth), static_cast<std::uint32_t>(c.toHeight));
        target.resizeFrom(*frame);
        const Image got = readFrame(target);
        // A wrong size stops the test here, before the images are compared texel by texel.
        ASSERT_EQ(got.width, c.toWidth) << c.what;
        ASSERT_EQ(got.height, c.toHeight) << c.what;
        expectNear(got, resampleReference(source, c.toWidth, c.toHeight), c.what);
    }
}

TEST(ResizeFrom, HalvingAveragesPairs)
{
    shared();
    // Going from 4 to 2 makes each output pixel cover exactly two texels with full weight: (0.25 +
    // 0.75) / 2 = 0.5 in the first channel and half of that in the second. The expected values are
    // written by hand, so this test does not lean on the reference above.
    const Image source = made(4, 1, [](int x, int) {
        const float v = x % 2 == 0 ? 0.25f : 0.75f;
        return Pixel{v, v * 0.5f, 0.0f, 1.0f};
    });
    auto frame = frameOf(source, 1);
    Media::RenderBuffer target(Media::Direct3DService::Get().pixelFormat, 1, 0);
    target.createTexture2D(2, 1);
    target.resizeFrom(*frame);
    const Image want = made(2, 1, [](int, int) { return Pixel{0.5f, 0.25f, 0.0f, 1.0f}; });
    expectNear(readFrame(target), want, "pairs averaged");
}

}  // namespace

}  // namespace resize_from_test
