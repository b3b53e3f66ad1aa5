/*
 * Tests filters that make texels transparent or recolour them by their closeness to a key colour
 * or a brightness. The CPU functions here work out the expected images: `keyMap` measures how far
 * a texel is from the key, `chromaKey` and `colorChange` turn that map into output, and `colorKey`
 * and `luminanceKeep` find a factor of their own. The comparisons upload a small image, run the
 * filter and read the result back. Buffers are moved into `filterVideo`, so a test that needs one
 * afterwards keeps its raw pointer.
 */
#include "effect/filter/ChromaKeyFilter.h"
#include "effect/filter/ColorChangeFilter.h"
#include "effect/filter/ColorFilter.h"
#include "effect/filter/ColorKeyFilter.h"
#include "effect/filter/ColorShiftFilter.h"
#include "effect/filter/LuminanceKeyFilter.h"
#include "effect/filter/MonochromeFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/RegistryFixture.h"
#include "effect/filter/ExpandedColorFilter.h"
#include "effect/filter/FilterPass.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/effect/filter/ColorReference.h"

namespace {

using namespace ColorReference;
// Named here: a file beside this one in a unity batch opens Effect, which has a Yuv too.
using ColorReference::Yuv;
using ColorReference::yuvOf;
using ShaderTest::made;
using ShaderTest::readBack;
using ShaderTest::upload;
using Buffer = std::unique_ptr<Media::ResourceBuffer>;

// The premultiplied texel of a straight colour.
Pixel texel(float r, float g, float b, float a)
{
    return {r * a, g * a, b * a, a};
}

// 8 x 8: columns 0-3 the left texel, 4-7 the right one.
Image halves(const Pixel& left, const Pixel& right)
{
    return made(8, 8, [&](int x, int) { return x < 4 ? left : right; });
}

// Averages the map's alpha over the window of side 2r + 1, multiplies by the texel's own weight w,
// and steepens the fall from 1 by r, with a floor of 0. With r 1, w 1 and one of three columns
// keyed, the sum is 6 and the result (6/9 - 1) * 1 + 1 = 2/3; with r 8 a mean of 7/8 already gives
// 0. divie must be the inverse of the window's area for the same r.
float borderKeep(const Image& map, int px, int py, float w, int r, float divie)
{
    float sum = 0.0f;
    for (int y = py - r; y <= py + r; ++y) {
        for (int x = px - r; x <= px + r; ++x) {
            sum += map.at(x, y)[3];
        }
    }
    return std::max(0.0f, (sum * w * divie - 1.0f) * static_cast<float>(r) + 1.0f);
}

// Values that hold for a whole image, worked out once from the key and the settings. Hues are
// angles divided by pi, so they run from -1 to 1; saturation is the length of the (u, v) vector.
struct ChromaConstants {
    float keyH, keyS, lenH, lenS, keyU, keyV;
    int range;
    float divie, correct, transparent;
};

ChromaConstants chromaConstants(const Pixel& key, float hueRange, float saturationRange, int r, bool correct,
                                bool transparent)
{
    const Yuv k = yuvOf(key);
    ChromaConstants c{};
    c.keyH = static_cast<float>(std::atan2(k[2], k[1]) / std::numbers::pi);
    // The floor keeps a grey key, whose saturation is about 0, from becoming a zero divisor in
    // `keyMap`.
    c.keyS = std::max(std::hypot(k[1], k[2]), 0.001f);
    c.lenH = hueRange / 256.0f;
    // The saturation range is relative to the key's own saturation: 96 gives 96 / 256 = 0.375 of
    // keyS, so a dull key accepts a narrower band than a vivid one.
    c.lenS = saturationRange * c.keyS / 256.0f;
    c.keyU = k[1];
    c.keyV = k[2];
    c.range = r;
    c.divie = 1.0f / static_cast<float>((2 * r + 1) * (2 * r + 1));
    c.correct = correct ? 1.0f : 0.0f;
    // Stored inverted, because `chromaKey` uses it as the lower limit of a factor: 1 holds the
    // factor at 1 and so turns the correction off, 0 lets it drop.
    c.transparent = transparent ? 0.0f : 1.0f;
    return c;
}

// The four channels of a map texel are the distance from the key that the corrections use, the
// texel's u and v, and its weight: 0 for keyed, 1 for kept, and between the two for a soft edge.
// `chromaKey` and `colorChange` read them in this order.
Image keyMap(const Image& source, const ChromaConstants& k)
{
    return made(source.width, source.height, [&](int x, int y) {
        const Pixel c = source.at(x, y);
        if (c[3] < 0.001f) {
            // Weight 0 makes a nearly transparent texel count as keyed in its neighbours' border
            // sums as well.
            return Pixel{0, 0, 0, 0};
        }
        const Yuv yuv = yuvOf(straight(c));
        const float h = std::atan2(yuv[2], yuv[1]) / std::numbers::pi_v<float>;
        const float s = std::sqrt(yuv[1] * yuv[1] + yuv[2] * yuv[2]);
        float dh = std::abs(h - k.keyH);
        // Hue is circular: 0.9 and -0.9 differ by 1.8 here but lie 2 - 1.8 = 0.2 apart on the
        // circle.
        if (dh >= 1.0f) {
            dh = 2.0f - dh;
        }
        // Both excesses are 0 inside their range, so the weight is 0 only if hue and saturation
        // both fit. Otherwise it is eight times their sum, capped at 1: an excess of 0.05 gives
        // 0.4, and 0.125 or more gives 1.
        const float eH = std::max(0.0f, dh - k.lenH);
        const float eS = std::max(0.0f, std::abs(s - k.keyS) - k.lenS);
        return Pixel{std::max(std::abs(k.keyS - s) / k.keyS, 8.0f * eH), yuv[1], yuv[2],
                     std::min(8.0f * (eH + eS), 1.0f)};
    });
}

Image chromaKey(const Image& source, const Image& map, const ChromaConstants& k)
{
    return made(source.width, source.height, [&](int x, int y) {
        const Pixel m = map.at(x, y);
        if (m[3] < 0.001f) {
            return Pixel{0, 0, 0, 0};
        }
        // For a range of 0 `borderKeep` would return 1 whatever the weight, so the weight itself
        // is used then.
        float keep = k.range >= 1 ? borderKeep(map, x, y, m[3], k.range, k.divie) : m[3];
        // Without the transparency correction the inner max is at least 1 and the factor is 1.
        // With it the factor is m[0] up to 1, so a weight and a distance of 0.52 leave 0.52 *
        // 0.52, about 0.27.
        keep *= std::min(std::max(m[0], k.transparent), 1.0f);
        const Pixel p = source.at(x, y);
        const float t = m[0] * k.correct;
        // t is 0 when the colour correction is off. The lower bound also keeps the division below
        // from blowing up, and from 1 on the texel is far enough from the key to keep its colour.
        if (t < 0.001f || t >= 1.0f) {
            return ShaderTest::scale(p, keep);
        }
        // Stretches the chroma away from the key by 1 / t: with the key at -0.1, a texel at 0.1
        // and t 0.5 the result is 0.2 / 0.5 - 0.1 = 0.3. Luma still comes from the source.
        const float u = std::clamp((m[1] - k.keyU) / t + k.keyU, -0.5f, 0.5f);
        const float v = std::clamp((m[2] - k.keyV) / t + k.keyV, -0.5f, 0.5f);
        const auto rgb = rgbOf(yuvOf(straight(p))[0], u, v);
        return ShaderTest::scale(Pixel{rgb[0] * p[3], rgb[1] * p[3], rgb[2] * p[3], p[3]}, keep);
    });
}

// Clearing unset matters as much as the bytes: with it still set the key filters return their
// input untouched.
void setKey(Effect::EffectItemColor& item, int r, int g, int b)
{
    item.red = static_cast<std::uint8_t>(r);
    item.green = static_cast<std::uint8_t>(g);
    item.blue = static_cast<std::uint8_t>(b);
    item.unset = false;
}

Pixel keyPixel(int r, int g, int b)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

TEST(ChromaKeyFilter, KeyMapAndFinalPassMatchTheFormulas)
{
    struct Case {
        const char* name;
        Pixel left, right;  // of the 8 x 8 fixture
        int key[3];
        float hueRange, saturationRange;
        int border;
        bool correct, transparent;
        float centreAlpha;  // of the output at (4, 4), the first right column; negative: not checked
    };
    const Pixel green = texel(0, 1, 0, 1);
    const Pixel red = texel(1, 0, 0, 1);
    const Case cases[] = {
        {"a grey key measures hue from hue 0", texel(0.5f, 0.5f, 0.5f, 1), texel(0.3f, 0.3f, 0.9f, 0.8f),
         {128, 128, 128}, 16, 96, 0, false, false, 0.8f},
        {"opposite hues fold at 1", green, texel(1, 0, 1, 0.6f), {0, 255, 0}, 16, 96, 0, false, false, 0.6f},
        {"alpha below 0.001 is transparent", red, texel(0, 1, 0, 0.0004f), {0, 255, 0}, 16, 96, 0, false, false, 0},
        {"the key colour itself: w below 0.001", red, green, {0, 255, 0}, 16, 96, 0, false, false, 0},
        {"border 1 inside a kept area keeps k 1", red, red, {0, 255, 0}, 16, 96, 1, false, false, 1},
        {"border 1 beside keyed pixels", green, red, {0, 255, 0}, 16, 96, 1, false, false, 2.0f / 3.0f},
        {"border 8", green, texel(0.9f, 0.2f, 0.4f, 0.7f), {0, 255, 0}, 16, 96, 8, false, false, -1},
        // Just outside the hue range: w and x about 0.52.
        {"transparency correction", red, texel(0.4f, 1, 0, 1), {0, 255, 0}, 16, 96, 0, false, true, -1},
        {"colour correction with t in (0, 1)", red, texel(0.4f, 1, 0, 0.9f), {0, 255, 0}, 16, 96, 0, true, false, -1},
        {"colour correction with t at least 1", green, texel(0.9f, 0.1f, 0.2f, 1), {0, 255, 0}, 16, 96, 0, true,
         false, 1},
    };
    Render::RenderVideoTargetObject context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = halves(c.left, c.right);
        const Pixel key = keyPixel(c.key[0], c.key[1], c.key[2]);
        const ChromaConstants k =
            chromaConstants(key, c.hueRange, c.saturationRange, c.border, c.correct, c.transparent);
        const Image map = keyMap(image, k);
        auto chroma = registered<Effect::ChromaKeyFilter>();
        Buffer source = upload(image);
        // The map must be made first: this call only borrows the buffer, which filterVideo below
        // takes over.
        Buffer gotMap = chroma->createKeyMap(*source, Media::ColorF{key[0], key[1], key[2], 1.0f}, c.hueRange,
                                             c.saturationRange, c.border, c.correct, c.transparent);
        ShaderTest::expectNear(readBack(*gotMap), map, "key map");

        chroma->hueRange.setValueAt(c.hueRange, 0);
        chroma->saturationRange.setValueAt(c.saturationRange, 0);
        chroma->border.setValueAt(c.border, 0);
        setKey(chroma->keyColor, c.key[0], c.key[1], c.key[2]);
        chroma->colorCorrect.value = c.correct;
        chroma->transparencyCorrect.value = c.transparent;
        const Image got = readBack(*chroma->filterVideo(context, std::move(source)));
        const Image want = chromaKey(image, map, k);
        ShaderTest::expectNear(got, want, "output");
        // This alpha does not come from the CPU formulas. With border 1 the window at (4, 4) takes
        // columns 3 to 5; if column 3 is keyed, 6 of 9 texels remain, hence 2/3.
        if (c.centreAlpha >= 0.0f) {
            EXPECT_NEAR(got.at(4, 4)[3], c.centreAlpha, 2e-3f);
        }
    }
}

TEST(KeyFilters, AnUnsetKeyReturnsTheInputBufferItself)
{
    Render::RenderVideoTargetObject context;
    Buffer image = upload(ShaderTest::fixture(3, 8, 8));
    // The raw pointer stays valid for the comparisons because the same buffer is handed on through
    // both calls.
    Media::ResourceBuffer* input = image.get();
    auto chroma = registered<Effect::ChromaKeyFilter>();
    image = chroma->filterVideo(context, std::move(image));
    EXPECT_EQ(image.get(), input);
    auto box = registered<Effect::ColorKeyFilter>();
    image = box->filterVideo(context, std::move(image));
    EXPECT_EQ(image.get(), input);
}

// The colour key: the mask, its border correction, and the input multiplied by it.
Image colorKey(const Image& source, const Pixel& key, float lumaRange, float chromaRange, int r)
{
    const Yuv k = yuvOf(key);
    // In 4096ths for this filter, against 256ths in the chroma key: 400 is about 0.098.
    const float len[3] = {lumaRange / 4096.0f, chromaRange / 4096.0f, chromaRange / 4096.0f};
    const Image mask = made(source.width, source.height, [&](int x, int y) {
        const Pixel c = source.at(x, y);
        if (c[3] < 0.001f) {
            return Pixel{0, 0, 0, 0};
        }
        const Yuv d = yuvOf(straight(c));
        float n = 0.0f;
        for (int i = 0; i < 3; ++i) {
            // The limit itself counts as outside, so with a range of 0 even an exact match,
            // difference 0, is kept. One component outside is enough to keep the texel, as the sum
            // is capped at 1 afterwards.
            n += std::abs(d[static_cast<std::size_t>(i)] - k[static_cast<std::size_t>(i)]) >= len[i] ? 1.0f : 0.0f;
        }
        return Pixel{0, 0, 0, std::min(n, 1.0f)};
    });
    const float divie = 1.0f / static_cast<float>((2 * r + 1) * (2 * r + 1));
    return made(source.width, source.height, [&](int x, int y) {
        const float m = mask.at(x, y)[3];
        float keep = m;
        if (r >= 1) {
            keep = m < 0.001f ? 0.0f : borderKeep(mask, x, y, m, r, divie);
        }
        return ShaderTest::scale(source.at(x, y), keep);
    });
}

TEST(ColorKeyFilter, MultipliesTheInputByItsMask)
{
    struct Case {
        const char* name;
        Pixel left, right;
        float lumaRange, chromaRange;
        int border;
        float centreAlpha;  // at (4, 4); negative: not checked
    };
    const Pixel green = texel(0, 1, 0, 1);
    const Case cases[] = {
        {"both ranges 0 key nothing", green, green, 0, 0, 0, 1},
        {"all three differences inside: keyed", texel(0.05f, 0.95f, 0.05f, 0.9f), green, 400, 400, 0, 0},
        {"the luminance difference outside: kept", green, texel(0, 0.8f, 0, 0.5f), 100, 4096, 0, 0.5f},
        {"a chroma difference outside: kept", green, texel(0.2f, 1, 0, 1), 4096, 100, 0, 1},
        {"border correction lowers a kept pixel beside keyed ones", green, texel(0.9f, 0.1f, 0.3f, 1), 400, 400, 1,
         2.0f / 3.0f},
        {"border 3", green, texel(0.9f, 0.1f, 0.3f, 0.75f), 400, 400, 3, -1},
        {"transparent texels", texel(0.9f, 0.1f, 0.3f, 0.0005f), texel(0.9f, 0.1f, 0.3f, 1), 400, 400, 0, 1},
    };
    Render::RenderVideoTargetObject context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = halves(c.left, c.right);
        auto key = registered<Effect::ColorKeyFilter>();
        key->luminanceRange.setValueAt(c.lumaRange, 0);
        key->chromaRange.setValueAt(c.chromaRange, 0);
        key->border.setValueAt(c.border, 0);
        setKey(key->keyColor, 0, 255, 0);
        Buffer source = upload(image);
        // Taken before the move, since the test also requires the filter to hand back the buffer
        // it was given.
        Media::ResourceBuffer* input = source.get();
        Buffer out = key->filterVideo(context, std::move(source));
        EXPECT_EQ(out.get(), input) << "the multiplied input is the output";
        const Image got = readBack(*out);
        ShaderTest::expectNear(got, colorKey(image, keyPixel(0, 255, 0), c.lumaRange, c.chromaRange, c.border),
                               "output");
        if (c.centreAlpha >= 0.0f) {
            EXPECT_NEAR(got.at(4, 4)[3], c.centreAlpha, 2e-3f);
        }
    }
}

TEST(KeyFilters, KeysReadTheStoredColourWhateverFollows)
{
    // A red expanded colour behind each key: the keys still key green.
    const Image image = halves(texel(0, 1, 0, 1), texel(1, 0, 0, 0.5f));
    auto chroma = registered<Effect::ChromaKeyFilter>();
    auto box = registered<Effect::ColorKeyFilter>();
    setKey(chroma->keyColor, 0, 255, 0);
    setKey(box->keyColor, 0, 255, 0);
    chroma->border.setValueAt(0, 0);
    box->border.setValueAt(0, 0);
    auto red = std::make_shared<Effect::ExpandedColorFilter>();
    red->green.setValueAt(0, 0);
    red->blue.setValueAt(0, 0);
    Render::RenderVideoTargetObject context;
    context.object = std::make_shared<Edit::Object>(0, 0, 30);
    context.extendedColor = true;
    const Pixel green = keyPixel(0, 255, 0);
    context.object->effects.list = {chroma, red};
    // The ranges are not set on the filters, so 16 and 96 here, and 400 and 400 below, have to
    // match their defaults.
    ShaderTest::expectNear(readBack(*chroma->filterVideo(context, upload(image))),
                           chromaKey(image, keyMap(image, chromaConstants(green, 16, 96, 0, false, false)),
                                     chromaConstants(green, 16, 96, 0, false, false)),
                           "chroma key");
    context.object->effects.list = {box, red};
    ShaderTest::expectNear(readBack(*box->filterVideo(context, upload(image))),
                           colorKey(image, green, 400, 400, 0), "colour key");
}

// Gives the share of a texel to keep for luma y, threshold o and width q. Modes 0 and 1 are ramps
// that reach 1 at o from below and from above, 2 is a tent with its peak at o, 4 its inverse, and
// 3 and 5 are hard-edged forms of 2 and 4. In mode 0 with o 0.5 and q 0.125, y 0.4375 gives -0.5 +
// 1 = 0.5. Other modes keep nothing.
float luminanceKeep(int mode, float y, float o, float q)
{
    float t = 0.0f;
    switch (mode) {
        case 0: t = (y - o) / q + 1.0f; break;
        case 1: t = (o - y) / q + 1.0f; break;
        case 2: t = 1.0f - std::abs(y - o) / q; break;
        case 3: t = 1.0f - std::abs(y - o) / q >= 0.0f ? 1.0f : 0.0f; break;
        case 4: t = std::abs(y - o) / q; break;
        case 5: t = std::abs(y - o) / q >= 1.0f ? 1.0f : 0.0f; break;
        default: t = 0.0f;
    }
    // A q of 0 divides by zero: infinities clamp to 0 or 1, but y equal to o gives 0 / 0, a NaN
    // that clamp would pass on, so it is mapped to 0 first.
    return std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
}

TEST(LuminanceKeyFilter, KeepsEachTexelByItsModesFactor)
{
    // Greys at o, o ± q / 2 and o ± q for o = 0.5, q = 0.125, a translucent and a transparent texel.
    const float levels[] = {0.5f, 0.5625f, 0.4375f, 0.625f, 0.375f, 0.9f, 0.1f, 0.55f};
    const Image image = made(8, 2, [&](int x, int y) {
        const float l = levels[x];
        return y == 0 ? texel(l, l, l, 1) : texel(l, l * 0.5f, l, x == 7 ? 0.0005f : 0.6f);
    });
    Render::RenderVideoTargetObject context;
    for (int mode = 0; mode <= 6; ++mode) {
        // 512 / 4096 is the q of 0.125 that the levels are chosen for; 0 exercises the division by
        // zero in `luminanceKeep`.
        for (double range : {512.0, 0.0}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " range " << range);
            auto key = registered<Effect::LuminanceKeyFilter>();
            key->mode.value = mode;
            key->luminanceRange.setValueAt(range, 0);
            const Image got = readBack(*key->filterVideo(context, upload(image)));
            const float q = static_cast<float>(range / 4096.0);
            const Image want = made(8, 2, [&](int x, int y) {
                const Pixel c = image.at(x, y);
                if (c[3] < 0.001f) {
                    return c;
                }
                return ShaderTest::scale(c, luminanceKeep(mode, yuvOf(straight(c))[0], 0.5f, q));
            });
            ShaderTest::expectNear(got, want, "output");
        }
    }
    // Mode 4 at the defaults: exactly 0.5 is transparent, 0.125 away opaque.
    auto key = registered<Effect::LuminanceKeyFilter>();
    key->mode.value = 4;
    const Image got = readBack(*key->filterVideo(context, upload(image)));
    EXPECT_EQ(got.at(0, 0)[3], 0.0f);
    EXPECT_EQ(got.at(3, 0)[3], 1.0f);
    EXPECT_EQ(got.at(4, 0)[3], 1.0f);
}

struct Change {
    const char* name;
    Pixel left, right;
    int before[3];
    int after[3];
    int border;
    bool correct;
};

// Moves keyed texels to the after colour and leaves alpha alone. The chroma key's map supplies the
// weight, which here blends between two colours: 1 keeps the texel's, 0 replaces it.
Image colorChange(const Image& source, const Change& c)
{
    const Pixel before = keyPixel(c.before[0], c.before[1], c.before[2]);
    const Yuv b = yuvOf(before);
    const Yuv a = yuvOf(keyPixel(c.after[0], c.after[1], c.after[2]));
    // The two false flags do not touch the map, which uses just the key's hue, saturation and
    // ranges; the colour correction is applied below through t.
    const Image map = keyMap(source, chromaConstants(before, 16, 96, c.border, false, false));
    const float divie = 1.0f / static_cast<float>((2 * c.border + 1) * (2 * c.border + 1));
    // Keeps a black texel under a black before colour from ending in 0 / 0.
    const float beforeY = std::max(b[0], 0.001f);
    return made(source.width, source.height, [&](int x, int y) {
        const Pixel p = source.at(x, y);
        if (p[3] < 0.001f) {
            return Pixel{0, 0, 0, 0};
        }
        const Pixel m = map.at(x, y);
        const float k = c.border >= 1 ? borderKeep(map, x, y, m[3], c.border, divie) : m[3];
        const float luma = yuvOf(straight(p))[0];
        const float t = m[0] * (c.correct ? 1.0f : 0.0f);
        float u = m[1];
        float v = m[2];
        if (t > 0.0f && t < 1.0f) {
            u = std::clamp((m[1] - b[1]) / t + b[1], -0.5f, 0.5f);
            v = std::clamp((m[2] - b[2]) / t + b[2], -0.5f, 0.5f);
        }
        // Shading is carried over: with before luma 0.6 and after luma 0.2, a texel of luma 0.3
        // goes to 0.1, and one of 0.6 or brighter goes to 0.2 and no further.
        const float target = luma * a[0] / std::max(luma, beforeY);
        const auto rgb =
            rgbOf(target + k * (luma - target), a[1] + k * (u - a[1]), a[2] + k * (v - a[2]));
        return Pixel{rgb[0] * p[3], rgb[1] * p[3], rgb[2] * p[3], p[3]};
    });
}

// ColorChangeFilter obtains its chroma key from the effect service, so these tests create it
// through a started service; an instance from `registered` alone raises, as
// AMissingChromaKeyRaises shows.
class ColorChangeFilterTest : public RegistryFixture {
protected:
    std::shared_ptr<Effect::ColorChangeFilter> registeredChange()
    {
        ShaderTest::shared();
        Effect::EffectService& service = start();
        return std::dynamic_pointer_cast<Effect::ColorChangeFilter>(service.createEffect(L"特定色域変換"));
    }
};

TEST_F(ColorChangeFilterTest, ReplacesTheKeyedRegionByTheAfterColour)
{
    const Pixel green = texel(0.1f, 0.9f, 0.15f, 0.8f);
    const Pixel red = texel(0.9f, 0.1f, 0.2f, 1);
    const Change cases[] = {
        {"a black before colour", texel(0.02f, 0.02f, 0.02f, 1), texel(0.6f, 0.6f, 0.6f, 0.5f), {0, 0, 0},
         {255, 0, 0}, 0, false},
        {"inside (k 0) and outside (k 1)", green, red, {0, 255, 0}, {0, 0, 255}, 0, false},
        {"border variant", green, red, {0, 255, 0}, {255, 255, 0}, 1, false},
        {"border 3 over translucent texels", green, texel(0.2f, 0.7f, 0.2f, 0.0005f), {0, 255, 0}, {40, 80, 200}, 3,
         false},
        {"色彩補正 with t in (0, 1)", texel(0.3f, 0.8f, 0.3f, 0.9f), red, {0, 255, 0}, {0, 0, 255}, 0, true},
    };
    auto change = registeredChange();
    ASSERT_NE(change, nullptr);
    Render::RenderVideoTargetObject context;
    for (const Change& c : cases) {
        SCOPED_TRACE(c.name);
        // One filter serves all the cases, so each case has to set everything that varies between
        // them.
        change->border.setValueAt(c.border, 0);
        setKey(change->beforeColor, c.before[0], c.before[1], c.before[2]);
        setKey(change->afterColor, c.after[0], c.after[1], c.after[2]);
        change->colorCorrect.value = c.correct;
        const Image image = halves(c.left, c.right);
        const Image got = readBack(*change->filterVideo(context, upload(image)));
        const Image want = colorChange(image, c);
        ShaderTest::expectNear(got, want, "output", 3e-3f);
    }
    // Outside the region the picture stays; inside, a texel takes the after colour's chroma.
    const Image image = halves(green, red);
    setKey(change->beforeColor, 0, 255, 0);
    setKey(change->afterColor, 0, 0, 255);
    change->border.setValueAt(0, 0);
    change->colorCorrect.value = false;
    const Image got = readBack(*change->filterVideo(context, upload(image)));
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_NEAR(got.at(6, 2)[ch], image.at(6, 2)[ch], 2e-3f);
    }
    const Yuv inside = yuvOf(straight(got.at(1, 2)));
    // Luma is left out of the comparison, since the target scales with the texel's own brightness;
    // where k is 0 the chroma is the after colour's alone.
    const Yuv blue = yuvOf(0, 0, 1);
    EXPECT_NEAR(inside[1], blue[1], 3e-3f);
    EXPECT_NEAR(inside[2], blue[2], 3e-3f);
}

TEST_F(ColorChangeFilterTest, AnUnsetColourReturnsTheInputBufferItself)
{
    auto change = registeredChange();
    Render::RenderVideoTargetObject context;
    auto image = upload(ShaderTest::fixture(3, 8, 8));
    Media::ResourceBuffer* input = image.get();
    image = change->filterVideo(context, std::move(image));
    EXPECT_EQ(image.get(), input) << "変換前の色 unset";
    // With the before colour now set, only the after colour can cause the early return.
    setKey(change->beforeColor, 0, 255, 0);
    change->afterColor.unset = true;
    image = change->filterVideo(context, std::move(image));
    EXPECT_EQ(image.get(), input) << "変換後の色 unset";
}

TEST(ColorChangeFilter, AMissingChromaKeyRaises)
{
    auto change = registered<Effect::ColorChangeFilter>();
    // An unset before colour would return the input before the chroma key is looked up.
    setKey(change->beforeColor, 0, 255, 0);
    Render::RenderVideoTargetObject context;
    try {
        change->filterVideo(context, upload(ShaderTest::fixture(1, 8, 8)));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "default effect not found\n\n[Note]\nEffect::ChromaKeyFilter\n\n[Place]\n"
                                         "Effect::EffectService::getDefaultEffect()");
    }
}

// One instance of each class with its own shaders, keys set.
std::vector<std::shared_ptr<Effect::EffectBase>> instances()
{
    auto chroma = registered<Effect::ChromaKeyFilter>();
    auto box = registered<Effect::ColorKeyFilter>();
    // With unset keys these two would return early and draw nothing.
    setKey(chroma->keyColor, 0, 255, 0);
    setKey(box->keyColor, 0, 255, 0);
    return {chroma, box, registered<Effect::LuminanceKeyFilter>(), registered<Effect::ColorFilter>(),
            registered<Effect::MonochromeFilter>(), registered<Effect::ColorShiftFilter>()};
}

TEST(KeyFilters, InstancesDrawWithTheirClassesShaders)
{
    instances();  // the prototypes load their classes' shaders
    // The baseline is taken after the warm-up, so the rounds below, which create new instances
    // each time, must not raise the count at all.
    const std::uint64_t loaded = Effect::filterShadersLoaded();
    Render::RenderVideoTargetObject context;
    for (int round = 0; round < 2; ++round) {
        for (const auto& filter : instances()) {
            filter->filterVideo(context, upload(ShaderTest::fixture(1, 4, 4)));
        }
    }
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded);
}

}  // namespace
