/*
 * Runs the bevel, drop shadow and edge filters on small uploaded pictures and compares what is
 * read back, texel by texel, with references computed on the CPU from the same picture and
 * settings. Each reference takes the image with its colour already multiplied by alpha, as the
 * filters do, so a change to a filter's arithmetic must be made in its reference too. The drop
 * shadow tests first create the shared shader resources and the effect service, since the shadow
 * borrows another effect's blur. Further tests cover buffers handed back untouched, drawing
 * through a separate output, and the edge filter's reaction to edited checks.
 */
#include "effect/filter/BevelFilter.h"
#include "effect/filter/DropShadowFilter.h"
#include "effect/filter/EdgeFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Singleton.h"
#include "effect/EffectEvent.h"
#include "effect/EffectService.h"
#include "media/RenderBuffer.h"
#include "project/EditLock.h"
#include "project/Object.h"
#include "project/UpdateSection.h"
#include "tests/effect/filter/BlurReference.h"
#include "tests/effect/filter/ColorReference.h"
#include "tests/effect/filter/DecorationReference.h"

namespace shadow_edge_filter_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;
using Buffer = std::unique_ptr<Media::ResourceBuffer>;

Image holed(int width, int height)
{
    return DecorationReference::holed(5, width, height);
}

// The silhouette in colour times 濃さ, blurred by 拡散 through the blur's reference, placed at
// max(X, 0), max(Y, 0) of the grown image, with the picture over it at 拡散 + max(-X, 0), 拡散 + max(-Y, 0).
Image shadowReference(const Image& image, int x, int y, float density, int spread, const Pixel& colour)
{
    // Only the alpha of the picture counts here. Colour arrives with alpha 1, so scaling all four
    // channels gives a premultiplied shadow: density 40 over a texel of alpha 0.5 yields alpha
    // 0.2.
    Image shadow = ShaderTest::made(image.width, image.height, [&](int u, int v) {
        return ShaderTest::scale(colour, density * 0.01f * image.at(u, v)[3]);
    });
    // The blur adds the spread on each side, so 100 texels with spread 10 become 120. Without
    // spread the shadow keeps the picture's size, which the placement below allows for.
    if (spread > 0) {
        shadow = TestSupport::blurReference(shadow, spread, 0.0f, 0, 0);
    }
    // Shadow and picture are moved right or down only, so neither starts before texel 0. For X =
    // -40 and spread 10 the shadow starts at 0 and the picture at 10 + 40 = 50; for X = 5 and
    // spread 2 they start at 5 and 2.
    const int sx = std::max(x, 0);
    const int sy = std::max(y, 0);
    const int px = spread + std::max(-x, 0);
    const int py = spread + std::max(-y, 0);
    // The width is |X| plus the blurred width, 40 + 120 = 160 for the defaults. The subtractions
    // give coordinates outside both sources near the borders, so this depends on at() accepting
    // them.
    return ShaderTest::made(std::abs(x) + shadow.width, std::abs(y) + shadow.height, [&](int u, int v) {
        return DecorationReference::over(image.at(u - px, v - py), shadow.at(u - sx, v - sy));
    });
}

// The shadow blurs with the registered "ぼかし".
struct Registered {
    // Members are initialised in this order, so the shader resources exist before the service
    // does. Keep an instance alive for the whole test, as the filter looks up its blur while it
    // renders.
    Resource::ShaderResources& resources = ShaderTest::shared();
    System::Singleton<Effect::EffectService> effects;
};

TEST(DropShadowFilter, CompositesTheShiftedShadowBehindThePicture)
{
    Registered registry;
    // The four sign combinations of X and Y take both branches of each max() in the reference. The
    // output sizes are written out by hand, so a mistake shared by filter and reference would
    // still show.
    const struct Case {
        const char* name;
        int width, height;
        double x, y, density, spread;
        std::uint8_t red, green, blue;
        int outWidth, outHeight;
    } cases[] = {
        {"defaults on 100 x 100", 100, 100, -40, 24, 40, 10, 0, 0, 0, 160, 144},
        {"right and down", 14, 10, 5, 3, 70, 2, 200, 30, 90, 23, 17},
        {"left and down", 14, 10, -5, 3, 70, 2, 200, 30, 90, 23, 17},
        {"right and up", 14, 10, 5, -3, 70, 2, 200, 30, 90, 23, 17},
        {"left and up", 14, 10, -5, -3, 55.5, 3, 20, 230, 90, 25, 19},
        {"拡散 0, no shift: exactly behind", 14, 10, 0, 0, 100, 0, 255, 0, 0, 14, 10},
        {"濃さ 0 still grows by the shift", 14, 10, 4, -6, 0, 0, 0, 0, 0, 18, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = holed(c.width, c.height);
        auto filter = ColorReference::registered<Effect::DropShadowFilter>();
        filter->x.setValueAt(c.x, 0);
        filter->y.setValueAt(c.y, 0);
        filter->density.setValueAt(c.density, 0);
        filter->spread.setValueAt(c.spread, 0);
        filter->color.red = c.red;
        filter->color.green = c.green;
        filter->color.blue = c.blue;
        Render::RenderVideoTargetObject context;
        // Starting away from zero tells a centre that is moved from one that is overwritten.
        context.view.centre[0] = 3.0f;
        context.view.centre[1] = -1.0f;
        Buffer out = filter->filterVideo(context, ShaderTest::upload(image));
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.outWidth));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.outHeight));
        // The picture keeps its place: the centre moves by half the shift.
        EXPECT_FLOAT_EQ(context.view.centre[0], 3.0f - static_cast<float>(c.x) / 2.0f);
        // With Y = 24 and spread 10 the picture's middle lies at 10 + 50 = 60 of 144 rows, 12
        // above the image's middle at 72, so the centre goes from -1 to -13. The spread cancels
        // out because it grows both sides alike.
        EXPECT_FLOAT_EQ(context.view.centre[1], -1.0f - static_cast<float>(c.y) / 2.0f);
        const Pixel colour{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f};
        const Image want = shadowReference(image, static_cast<int>(c.x), static_cast<int>(c.y),
                                           static_cast<float>(c.density), static_cast<int>(c.spread), colour);
        ShaderTest::expectNear(ShaderTest::readBack(*out), want, c.name, 3e-3f);
    }
}

// An output effect that keeps what it was asked to draw and where.
class RecordingOutput final : public Effect::EffectBase {
public:
    RecordingOutput() : EffectBase(L"記録出力", Effect::EffectKind::Output, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<RecordingOutput>(); }
    // The position is copied and the image read back during the call: the filter puts the position
    // back afterwards, and the test looks at the records only once filtering is over.
    void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer& target,
                     std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        targets.push_back(&target);
        positions.push_back({context.view.position[0], context.view.position[1]});
        drawn.push_back(ShaderTest::readBack(*image));
    }
    // Plain pointers, kept for comparing identity; the target must outlive the recorder's use of
    // them.
    std::vector<Media::RenderBuffer*> targets;
    std::vector<std::array<float, 2>> positions;
    std::vector<Image> drawn;
};

TEST(DropShadowFilter, SeparateDrawingGoesThroughTheOutputAtTheShiftedPlace)
{
    Registered registry;
    const Image image = holed(12, 9);
    auto filter = ColorReference::registered<Effect::DropShadowFilter>();
    filter->separateObject.value = true;
    // X, Y, density and colour stay at the filter's defaults, which the expectations below spell
    // out as -40, 24, 0.4 and black. Changing a default breaks this test.
    filter->spread.setValueAt(2, 0);
    auto output = std::make_shared<RecordingOutput>();
    auto object = std::make_shared<Edit::Object>(0, 0, 30);
    // The filter finds the output through the object in the context, so both must be in that
    // object's list before rendering.
    object->effects.list = {filter, output};
    Media::RenderBuffer frame;
    Render::RenderVideoTargetObject context;
    context.object = object;
    context.view.target = &frame;
    context.view.position[0] = 7.0f;
    context.view.position[1] = -2.0f;
    Buffer input = ShaderTest::upload(image);
    // Taken before the move, since the unique_ptr is empty afterwards. In this mode the picture
    // must come back as the very same buffer, with position and centre as they were.
    Media::ResourceBuffer* raw = input.get();
    EXPECT_EQ(filter->filterVideo(context, std::move(input)).get(), raw);
    EXPECT_EQ(context.view.position[0], 7.0f);
    EXPECT_EQ(context.view.position[1], -2.0f);
    EXPECT_EQ(context.view.centre[0], 0.0f);
    ASSERT_EQ(output->drawn.size(), 1u);
    EXPECT_EQ(output->targets[0], &frame);
    // The shift goes into the position and not into a larger image: (7, -2) becomes (-33, 22) for
    // the one recorded draw.
    EXPECT_EQ(output->positions[0][0], 7.0f - 40.0f);
    EXPECT_EQ(output->positions[0][1], -2.0f + 24.0f);
    // The shadow is drawn alone, without the picture over it, and grows from 12 x 9 to 16 x 13 by
    // the spread of 2.
    const Image shadow = TestSupport::blurReference(
        ShaderTest::made(12, 9, [&](int u, int v) { return Pixel{0, 0, 0, 0.4f * image.at(u, v)[3]}; }), 2, 0.0f,
        0, 0);
    ShaderTest::expectNear(output->drawn[0], shadow, "shadow", 3e-3f);
}

// The straight colour moved by the alpha slope over n texels each way along (sin θ, cos θ),
// θ = -角度 in radians, positions truncated toward zero.
Image bevelReference(const Image& image, int n, float height, float angle)
{
    const float theta = angle * -0.017453292f;
    const float sx = std::sin(theta);
    const float sy = std::cos(theta);
    // The summed slope lies between -n and n, so the colour moves by at most half the height
    // whatever the width. Height 1 with n = 4 gives 0.125 for each unit of slope.
    const float depth = height * 0.5f / static_cast<float>(n);
    return ShaderTest::made(image.width, image.height, [&](int x, int y) {
        const Pixel t = image.at(x, y);
        // Returning early avoids dividing by an alpha near zero further down.
        if (t[3] < 0.001f) {
            return t;
        }
        const float cx = static_cast<float>(x) + 0.5f;
        const float cy = static_cast<float>(y) + 0.5f;
        float slope = 0.0f;
        for (int k = 1; k <= n; ++k) {
            const float ax = static_cast<float>(k) * sx;
            const float ay = static_cast<float>(k) * sy;
            // The cast truncates, which differs from floor next to the left and top borders: at x
            // = 0 with angle 45, 0.5 - 0.707 = -0.207 reads texel 0, not -1.
            slope += image.at(static_cast<int>(cx + ax), static_cast<int>(cy + ay))[3] -
                     image.at(static_cast<int>(cx - ax), static_cast<int>(cy - ay))[3];
        }
        Pixel out;
        for (std::size_t c = 0; c < 3; ++c) {
            // Height shifts the straight colour, so alpha is divided out first and multiplied back
            // after the clamp. This keeps each colour channel between 0 and alpha.
            out[c] = std::clamp(t[c] / t[3] + slope * depth, 0.0f, 1.0f) * t[3];
        }
        out[3] = t[3];
        return out;
    });
}

TEST(BevelFilter, RaisesTheRimAlongTheLight)
{
    // The last column is the step count the filter should settle on: a width of 2.5 rounds to 3,
    // and 10 on a 12 x 40 picture comes down to 6, half the shorter side.
    const struct Case {
        const char* name;
        int width, height;
        double amount, height_, angle;
        int n;
    } cases[] = {
        {"defaults", 16, 12, 4, 1, 45, 4},
        {"幅 10 on 12 x 40 uses 6", 12, 40, 10, 1, 45, 6},
        {"高さ 3 saturates, light from above", 15, 15, 3, 3, 0, 3},
        {"turned past a full circle", 17, 13, 5, 0.7, -490, 5},
        {"幅 2.5 rounds to 3", 11, 9, 2.5, 1.5, 120, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = holed(c.width, c.height);
        // Nearly transparent texels stay exactly as they are.
        image(0, 0) = {0.0004f, 0.0002f, 0.0f, 0.0005f};
        auto filter = ColorReference::registered<Effect::BevelFilter>();
        filter->width.setValueAt(c.amount, 0);
        filter->height.setValueAt(c.height_, 0);
        filter->angle.setValueAt(c.angle, 0);
        Render::RenderVideoTargetObject context;
        const Image got = ShaderTest::readBack(*filter->filterVideo(context, ShaderTest::upload(image)));
        // The constants are read after rendering, as the run above is what fills them in for this
        // picture.
        EXPECT_EQ(filter->resource()->constantData.sampleNum, c.n);
        ShaderTest::expectNear(got, bevelReference(image, c.n, static_cast<float>(c.height_),
                                                   static_cast<float>(c.angle)),
                               c.name, 3e-3f);
        // Compared with a plain upload and read back, so that any rounding of the round trip is on
        // both sides and exact equality can be asked.
        EXPECT_EQ(got.at(0, 0), ShaderTest::readBack(*ShaderTest::upload(image)).at(0, 0));
    }
}

TEST(BevelFilter, NothingToRaisePassesTheBufferItself)
{
    // These leave no step to take: 0.4 rounds to 0, and a side of one texel has no whole texel in
    // its half.
    const struct {
        double amount;
        int width, height;
    } cases[] = {{0, 10, 10}, {0.4, 10, 10}, {4, 1, 10}, {4, 10, 1}};
    for (const auto& c : cases) {
        auto filter = ColorReference::registered<Effect::BevelFilter>();
        filter->width.setValueAt(c.amount, 0);
        Render::RenderVideoTargetObject context;
        Buffer input = ShaderTest::upload(holed(c.width, c.height));
        Media::ResourceBuffer* raw = input.get();
        EXPECT_EQ(filter->filterVideo(context, std::move(input)).get(), raw) << c.amount << ' ' << c.width;
    }
}

// Prewitt over the clamped 3 x 3 neighbourhood: colour mode adds the gradients of Y, Cb and Cr,
// luminance mode takes Y's, alpha mode alpha's.
Image edgeReference(const Image& image, int mode, float strength, float threshold, const Pixel& colour)
{
    // Coordinates are clamped here so that the border repeats; a flat picture therefore has no
    // edge at its rim. The channel is ignored in alpha mode, and channel 0 is the luminance.
    auto value = [&](int x, int y, int channel) {
        const Pixel p = image.at(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
        if (mode == 2) {
            return p[3];
        }
        return ColorReference::yuvOf(p[0], p[1], p[2])[static_cast<std::size_t>(channel)];
    };
    return ShaderTest::made(image.width, image.height, [&](int x, int y) {
        float g = 0.0f;
        for (int channel = 0; channel < (mode == 0 ? 3 : 1); ++channel) {
            float gx = 0.0f;
            float gy = 0.0f;
            for (int k = -1; k <= 1; ++k) {
                gx += value(x + 1, y + k, channel) - value(x - 1, y + k, channel);
                gy += value(x + k, y + 1, channel) - value(x + k, y - 1, channel);
            }
            // Gradient lengths are added per channel, so changes of opposite sign in two channels
            // cannot cancel.
            g += std::sqrt(gx * gx + gy * gy);
        }
        // The threshold is taken off before the strength multiplies: g = 0.3 with threshold 10 and
        // strength 250 gives (0.3 - 0.1) * 2.5 = 0.5. A negative threshold lifts even g = 0.
        const float e = std::clamp((g - threshold * 0.01f) * strength * 0.01f, 0.0f, 1.0f);
        return ShaderTest::scale(colour, e * image.at(x, y)[3]);
    });
}

TEST(EdgeFilter, TheThreeModesMatchThePrewittReference)
{
    const Image flat = ShaderTest::blank(7, 5, {0.3f, 0.5f, 0.1f, 1.0f});
    const Image picture = holed(13, 11);
    // Wider than one group of columns and taller than one segment of rows, with a ragged last of each.
    Image large = holed(150, 75);
    for (int x = 0; x < large.width; ++x) {
        // An opaque line across the full width puts edges into each group of columns.
        large(x, 40) = {0.9f, 0.9f, 0.9f, 1.0f};
    }
    const struct Case {
        const char* name;
        bool luminance, alpha;
        int mode;
        double strength, threshold;
        const Image* image;
    } cases[] = {
        {"colour", false, false, 0, 100, 0, &picture},
        {"luminance", true, false, 1, 250, 10, &picture},
        {"alpha", false, true, 2, 60, -5, &picture},
        {"both on: luminance", true, true, 1, 100, 20, &picture},
        {"a flat picture: no edge, borders included", false, false, 0, 1000, 0, &flat},
        {"しきい値 -100: e = 1 everywhere", true, false, 1, 100, -100, &flat},
        {"alpha of a flat picture with しきい値 -100", false, true, 2, 100, -100, &flat},
        {"colour over several groups and segments", false, false, 0, 100, 0, &large},
        {"luminance over several groups and segments", true, false, 1, 300, 5, &large},
        {"alpha over several groups and segments", false, true, 2, 100, 0, &large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = ColorReference::registered<Effect::EdgeFilter>();
        filter->luminanceEdge.value = c.luminance;
        filter->alphaEdge.value = c.alpha;
        filter->strength.setValueAt(c.strength, 0);
        filter->threshold.setValueAt(c.threshold, 0);
        filter->color.red = 255;
        filter->color.green = 100;
        filter->color.blue = 0;
        Render::RenderVideoTargetObject context;
        const Image got = ShaderTest::readBack(*filter->filterVideo(context, ShaderTest::upload(*c.image)));
        const Pixel colour{1.0f, 100 / 255.0f, 0.0f, 1.0f};
        ShaderTest::expectNear(got, edgeReference(*c.image, c.mode, static_cast<float>(c.strength),
                                                  static_cast<float>(c.threshold), colour),
                               c.name, 3e-3f);
        if (c.image == &flat) {
            // The far corner is checked exactly: with threshold -100 and strength 100, e = (0 + 1)
            // * 1 = 1 on an opaque texel, otherwise 0.
            EXPECT_EQ(got.at(6, 4)[3], c.threshold == -100 ? 1.0f : 0.0f);
        }
    }
}

TEST(EdgeFilter, WritingOneCheckWhileBothAreOnSwitchesTheOtherOff)
{
    // The values index the items array below, so both must keep the same order.
    enum Written { Luminance, Alpha, Strength };
    const struct Case {
        bool luminance, alpha;
        Written written;
        std::int32_t kind;
        bool luminanceAfter, alphaAfter, flags;
    } cases[] = {
        {true, true, Alpha, 1, false, true, true},    {true, true, Luminance, 1, true, false, true},
        {true, false, Luminance, 1, true, false, true}, {false, true, Alpha, 1, false, true, true},
        {false, false, Luminance, 1, false, false, true}, {true, true, Strength, 1, true, true, false},
        {true, true, Alpha, 2, true, true, false},
    };
    // The values are set first and the event sent after, as if the write had already happened.
    // With both checks on, the one just written stays. The flags are expected even when no check
    // had to change, but not for the strength or for kind 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.luminance << c.alpha << ' ' << c.written << ' ' << c.kind);
        auto filter = std::make_shared<Effect::EdgeFilter>();
        filter->luminanceEdge.value = c.luminance;
        filter->alphaEdge.value = c.alpha;
        Effect::EffectItem* items[] = {&filter->luminanceEdge, &filter->alphaEdge, &filter->strength};
        // The section refers to the lock, so the lock is declared first and destroyed last.
        Edit::EditLock lock;
        Edit::UpdateSection section(nullptr, lock);
        Effect::EffectEvent event;
        event.kind = c.kind;
        event.scope = &section;
        event.argument.pointer = items[c.written];
        EXPECT_TRUE(filter->onEffectEvent(event));
        EXPECT_EQ(filter->luminanceEdge.value, c.luminanceAfter);
        EXPECT_EQ(filter->alphaEdge.value, c.alphaAfter);
        EXPECT_EQ(section.itemValuesChanged, c.flags);
        EXPECT_EQ(section.colorPanelChanged, c.flags);
        EXPECT_FALSE(section.effectsChanged);
    }
}

}  // namespace

}  // namespace shadow_edge_filter_test
