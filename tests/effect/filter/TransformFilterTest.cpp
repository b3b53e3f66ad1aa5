/*
 * Runs small images through the transform filters and compares the texels read back with plain C++
 * formulas for the same operation. An image is uploaded to a buffer, filterVideo takes that buffer
 * over, and what comes back is a newly drawn buffer or, when the settings leave nothing to draw,
 * the very same pointer. Rotate, invert and blur draw with a resource that createResource makes
 * and shareResource lends to instances, so one of the two has to come before drawing. The
 * placement filters leave the texels alone and edit context.view, which collects the changes of
 * successive filters.
 */
#include "effect/filter/BasicAlpha.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "effect/filter/BasicAngle.h"
#include "effect/filter/BasicExpand.h"
#include "effect/filter/BasicInvert.h"
#include "effect/filter/BasicMove.h"
#include "effect/filter/BasicRotate.h"
#include "effect/filter/BasicScale.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/media/ShaderTestSupport.h"

namespace {

using namespace ShaderTest;
using Buffer = std::unique_ptr<Media::ResourceBuffer>;

// The filter comes back with its resource created, so it can draw by itself and can lend that
// resource to instances.
template <class Filter>
std::shared_ptr<Filter> prototype()
{
    shared();
    auto filter = std::make_shared<Filter>();
    filter->createResource();
    return filter;
}

// The instance never calls createResource; it borrows the prototype's resource, so the prototype
// must already have one.
template <class Filter>
std::shared_ptr<Filter> instanceOf(Filter& proto)
{
    // create() returns a less specific pointer type, hence the cast. If it made another kind of
    // filter the cast would give null, and the next line would dereference it.
    auto made = std::dynamic_pointer_cast<Filter>(proto.create());
    made->shareResource(proto);
    return made;
}

// A 3 x 2 fixture whose texels all differ, one of them transparent.
Image small()
{
    Image image = fixture(5, 3, 2);
    // The transparent texel in the bottom right corner exercises the branches that cannot divide a
    // colour by its alpha.
    image(2, 1) = {0, 0, 0, 0};
    return image;
}

// Uploads a fresh buffer on each call, because filterVideo takes ownership of its input. Tests
// that check for an untouched buffer do the upload themselves, to keep its address.
Buffer run(Effect::EffectBase& filter, const Image& image, Render::RenderVideoTargetObject& context)
{
    return filter.filterVideo(context, upload(image));
}

// Instances share the prototype's shaders and load none; the prototype keeps them once they are gone.
TEST(FilterResource, InstancesDrawWithThePrototypesShadersAndLoadNone)
{
    auto invert = prototype<Effect::BasicInvert>();
    auto rotate = prototype<Effect::BasicRotate>();
    auto blur = prototype<Effect::BokashiFilter>();
    // Read after the three prototypes have loaded their shaders, so a load caused by an instance
    // would show as a difference.
    const std::uint64_t loaded = Effect::filterShadersLoaded();
    // Weak pointers observe the resources without owning them, so the expiry and use counts below
    // reflect the filters alone.
    std::weak_ptr<Effect::BasicInvert::CommonResource> invertResource = invert->resource();
    std::weak_ptr<Effect::BasicRotate::CommonResource> rotateResource = rotate->resource();
    std::weak_ptr<Effect::BokashiFilter::CommonResource> blurResource = blur->resource();
    const Image image = small();
    Render::RenderVideoTargetObject context;
    {
        // The instances live in this inner scope so that they are gone before the ownership checks
        // that follow it.
        auto invert2 = instanceOf(*invert);
        auto rotate2 = instanceOf(*rotate);
        auto blur2 = instanceOf(*blur);
        auto blur3 = instanceOf(*blur);
        EXPECT_EQ(invert2->resource(), invert->resource());
        EXPECT_EQ(rotate2->resource(), rotate->resource());
        EXPECT_EQ(blur3->resource(), blur->resource());
        invert2->flipHorizontal.value = true;
        rotate2->quarterTurns.setValueAt(2, 0);
        // A range of 1 widens the image by one texel on each side: 3 becomes 5 in the width check
        // below.
        blur2->range.setValueAt(1, 0);
        EXPECT_EQ(run(*invert2, image, context)->width, 3u);
        EXPECT_EQ(run(*rotate2, image, context)->width, 3u);
        EXPECT_EQ(run(*blur2, image, context)->width, 5u);
        EXPECT_EQ(Effect::filterShadersLoaded(), loaded);
    }
    ASSERT_FALSE(invertResource.expired());
    ASSERT_FALSE(rotateResource.expired());
    ASSERT_FALSE(blurResource.expired());
    // A count of 1 means the prototype is the sole owner left, which is what lets the second
    // createResource below free this structure.
    EXPECT_EQ(blurResource.use_count(), 1);
    invert->invertAlpha.value = true;
    const Image got = readBack(*run(*invert, blank(2, 2), context));
    expectNear(got, blank(2, 2, {1, 1, 1, 1}), "prototype after the instances");
    // A prototype made again releases the old structure once no instance holds it.
    blur->createResource();
    EXPECT_TRUE(blurResource.expired());
    // Two axes of three edge modes, for the single-box passes and the two-box passes, the two
    // passes of the alpha alone, and the four passes of blurs worked on cells.
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded + 18);
}

TEST(FilterResource, AFilterWithoutItsResourceRaisesInsteadOfDrawing)
{
    shared();
    Effect::BasicRotate rotate;  // no createResource
    // A turn is needed to reach the drawing code: with a count of 0 the buffer is passed on
    // undrawn.
    rotate.quarterTurns.setValueAt(1, 0);
    Render::RenderVideoTargetObject context;
    EXPECT_THROW(run(rotate, small(), context), std::exception);
}

// Output texel (x, y) of each quarter-turn count, from the input's w x h.
TEST(BasicRotate, EveryQuarterTurnCountMatchesItsRemap)
{
    auto rotate = prototype<Effect::BasicRotate>();
    const Image image = small();
    const int w = image.width, h = image.height;
    // A null texel function marks a count that must return the input buffer itself; transposed
    // marks the odd counts, which swap width and height.
    struct Case {
        int n;
        bool transposed;
        std::function<Pixel(int, int)> texel;
    };
    // Counts four apart share a remap, so -3 repeats 1 and -1 repeats 3. For one turn of the 3 x 2
    // image the output is 2 x 3, and its texel (1, 0) reads input (0, 2 - 1 - 1) = (0, 0): the top
    // left goes to the top right, a clockwise turn.
    const Case cases[] = {
        {-4, false, nullptr},
        {-3, true, [&](int x, int y) { return image.at(y, h - 1 - x); }},
        {-2, false, [&](int x, int y) { return image.at(w - 1 - x, h - 1 - y); }},
        {-1, true, [&](int x, int y) { return image.at(w - 1 - y, x); }},
        {0, false, nullptr},
        {1, true, [&](int x, int y) { return image.at(y, h - 1 - x); }},
        {2, false, [&](int x, int y) { return image.at(w - 1 - x, h - 1 - y); }},
        {3, true, [&](int x, int y) { return image.at(w - 1 - y, x); }},
        {4, false, nullptr},
    };
    Render::RenderVideoTargetObject context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        rotate->quarterTurns.setValueAt(c.n, 0);
        Buffer input = upload(image);
        // The address has to be saved before the move empties the pointer.
        Media::ResourceBuffer* raw = input.get();
        Buffer out = rotate->filterVideo(context, std::move(input));
        if (!c.texel) {
            EXPECT_EQ(out.get(), raw);  // passed through untouched
            continue;
        }
        const int ow = c.transposed ? h : w, oh = c.transposed ? w : h;
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(ow));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(oh));
        // Turning only moves texels, so the tolerance is zero; any blending between neighbours
        // would fail here.
        expectNear(readBack(*out), made(ow, oh, c.texel), "rotate", 0.0f);
    }
}

TEST(BasicRotate, AQuarterTurnOfAFullHdFramePutsTheTopLeftTexelTopRight)
{
    auto rotate = prototype<Effect::BasicRotate>();
    Render::RenderVideoTargetObject context;
    // One marked texel on an even background makes a shift of a single texel visible at the
    // corner.
    const Image image = made(1920, 1080, [](int x, int y) {
        return x == 0 && y == 0 ? Pixel{1, 0, 0, 1} : Pixel{0, 0, 0.25f, 0.5f};
    });
    for (int n : {1, -3}) {
        rotate->quarterTurns.setValueAt(n, 0);
        Buffer out = run(*rotate, image, context);
        ASSERT_EQ(out->width, 1080u);
        ASSERT_EQ(out->height, 1920u);
        const Image got = readBack(*out);
        // By the one-turn remap, output (1079, 0) reads input (0, 1080 - 1 - 1079) = (0, 0), the
        // marked texel.
        EXPECT_EQ(got.at(1079, 0), (Pixel{1, 0, 0, 1})) << n;
        EXPECT_EQ(got.at(0, 0), (Pixel{0, 0, 0.25f, 0.5f})) << n;
    }
}

// The colour inversion through straight YCbCr, as the filter states it.
Pixel invertReference(Pixel p, bool luminance, bool hue)
{
    // Nearly transparent texels are returned as they are, which also keeps the divisions below
    // away from zero.
    if (p[3] < 0.001f) {
        return p;
    }
    const float a = p[3];
    // Texels are stored with colour multiplied by alpha, so the straight colour has to be
    // recovered before the matrix applies.
    const float r = p[0] / a, g = p[1] / a, b = p[2] / a;
    float y = 0.299f * r + 0.587f * g + 0.114f * b;
    // The weights of cb and of cr each sum to zero, so a grey has no chroma to negate: 0.5 in all
    // channels gives cb = cr = 0.
    float cb = -0.169f * r - 0.331f * g + 0.5f * b;
    float cr = 0.5f * r - 0.419f * g - 0.081f * b;
    if (luminance) {
        y = 1.0f - y;
    }
    if (hue) {
        cb = -cb;
        cr = -cr;
    }
    // The result is multiplied by alpha again and is not clamped. Opaque red with its luminance
    // inverted has y = 0.701 and cr = 0.5, so its red comes out as 0.701 + 0.701 = 1.402.
    return {(y + 1.402f * cr) * a, (y - 0.344f * cb - 0.714f * cr) * a, (y + 1.772f * cb) * a, a};
}

TEST(BasicInvert, EachCheckMatchesItsReference)
{
    auto invert = prototype<Effect::BasicInvert>();
    Image image = small();
    image(1, 0) = {0.3f, 0.3f, 0.3f, 0.6f};  // grey: hue inversion keeps it
    image(0, 1) = {0.0002f, 0.0001f, 0.0003f, quantised(0.0005f)};  // below 0.001: colour kept
    const int w = image.width, h = image.height;
    struct Case {
        const char* name;
        bool flipH, flipV, luminance, hue, alpha;
        std::function<Pixel(int, int)> texel;
    };
    const Case cases[] = {
        {"左右反転", true, false, false, false, false, [&](int x, int y) { return image.at(w - 1 - x, y); }},
        {"上下反転", false, true, false, false, false, [&](int x, int y) { return image.at(x, h - 1 - y); }},
        {"both flips", true, true, false, false, false,
         [&](int x, int y) { return image.at(w - 1 - x, h - 1 - y); }},
        {"輝度反転", false, false, true, false, false,
         [&](int x, int y) { return invertReference(image.at(x, y), true, false); }},
        {"色相反転", false, false, false, true, false,
         [&](int x, int y) { return invertReference(image.at(x, y), false, true); }},
        {"透明度反転", false, false, false, false, true,
         [&](int x, int y) {
             const Pixel p = image.at(x, y);
             // There is no straight colour to recover at zero alpha, so the inverted texel is
             // defined as opaque white.
             if (p[3] < 0.001f) {
                 return Pixel{1, 1, 1, 1};
             }
             const float a = 1.0f - p[3];
             // The straight colour stays and only its alpha weight changes: the grey 0.3 at alpha
             // 0.6 is 0.5 straight, and at the new alpha 0.4 it is stored as 0.2.
             return Pixel{p[0] / p[3] * a, p[1] / p[3] * a, p[2] / p[3] * a, a};
         }},
        {"flip, luminance and hue", true, false, true, true, false,
         [&](int x, int y) { return invertReference(image.at(w - 1 - x, y), true, true); }},
    };
    Render::RenderVideoTargetObject context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All five checks are written for every case, since the one filter is reused and would
        // otherwise keep those of the case before.
        invert->flipHorizontal.value = c.flipH;
        invert->flipVertical.value = c.flipV;
        invert->invertLuminance.value = c.luminance;
        invert->invertHue.value = c.hue;
        invert->invertAlpha.value = c.alpha;
        Buffer out = run(*invert, image, context);
        ASSERT_EQ(out->width, 3u);
        ASSERT_EQ(out->height, 2u);
        // The colour conversion rounds, so up to 0.004 is allowed, about one step of an 8-bit
        // channel.
        expectNear(readBack(*out), made(w, h, c.texel), c.name, 4e-3f);
    }
    // Grey under the hue inversion keeps its colour and alpha.
    EXPECT_EQ(invertReference(image.at(1, 0), false, true)[3], image.at(1, 0)[3]);
}

TEST(BasicInvert, NoCheckPassesTheBufferAndAlphaInversionWhitensATransparentImage)
{
    auto invert = prototype<Effect::BasicInvert>();
    Render::RenderVideoTargetObject context;
    Buffer input = upload(small());
    Media::ResourceBuffer* raw = input.get();
    EXPECT_EQ(invert->filterVideo(context, std::move(input)).get(), raw);
    invert->invertAlpha.value = true;
    Buffer out = run(*invert, blank(5, 4), context);
    expectNear(readBack(*out), blank(5, 4, {1, 1, 1, 1}), "opaque white", 0.0f);
}

TEST(BasicExpand, LeftTenAddsTransparentOrRepeatedColumns)
{
    auto expand = std::make_shared<Effect::BasicExpand>();
    shared();
    const Image image = small();
    Render::RenderVideoTargetObject context;
    Buffer input = upload(image);
    Media::ResourceBuffer* raw = input.get();
    // With every side still at 0 there is nothing to add and the buffer passes through.
    EXPECT_EQ(expand->filterVideo(context, std::move(input)).get(), raw);
    expand->left.setValueAt(10, 0);
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill);
        expand->fill.value = fill;
        Buffer out = run(*expand, image, context);
        ASSERT_EQ(out->width, 13u);
        ASSERT_EQ(out->height, 2u);
        // The ten new columns are on the left, so the image starts at x = 10; with fill they
        // repeat column 0.
        const Image want = made(13, 2, [&](int x, int y) {
            if (x >= 10) {
                return image.at(x - 10, y);
            }
            return fill ? image.at(0, y) : Pixel{0, 0, 0, 0};
        });
        expectNear(readBack(*out), want, "expand", 0.0f);
    }
    // Every side at once: output (x, y) reads input (x - left, y - top).
    expand->fill.value = true;
    expand->top.setValueAt(1, 0);
    expand->bottom.setValueAt(2, 0);
    expand->right.setValueAt(3, 0);
    expand->left.setValueAt(1.5, 0);  // halves away from zero: 2
    Buffer out = run(*expand, image, context);
    // Width is 2 + 3 + 3 = 8 and height is 1 + 2 + 2 = 5.
    ASSERT_EQ(out->width, 8u);
    ASSERT_EQ(out->height, 5u);
    // Clamping repeats the nearest edge, corners included: output (7, 4) would read (5, 3) and
    // takes (2, 1) instead.
    expectNear(readBack(*out), made(8, 5, [&](int x, int y) {
                   return image.at(std::clamp(x - 2, 0, 2), std::clamp(y - 1, 0, 1));
               }),
               "all sides", 0.0f);
}

// The placement filters change the record and pass the very buffer on.
TEST(PlacementFilters, ChangeThePlacementAndPassTheImage)
{
    shared();
    Effect::BasicMove move;
    Effect::BasicScale scale;
    Effect::BasicAlpha alpha;
    Effect::BasicAngle angle;
    move.x.setValueAt(10.5, 0);
    move.y.setValueAt(-4, 0);
    move.z.setValueAt(2, 0);
    scale.scale.setValueAt(50, 0);
    scale.x.setValueAt(200, 0);
    scale.z.setValueAt(10, 0);
    alpha.alpha.setValueAt(25, 0);
    angle.x.setValueAt(30, 0);
    angle.z.setValueAt(-400, 0);
    Render::RenderVideoTargetObject context;
    // Starting values other than the neutral ones tell adding and multiplying apart from plain
    // overwriting.
    context.view.position[0] = 1;
    context.view.scale[1] = 2;
    context.view.alpha = 0.8f;
    context.view.rotation[2] = 5;
    for (Effect::EffectBase* filter : std::initializer_list<Effect::EffectBase*>{&move, &scale, &alpha, &angle}) {
        Buffer input = upload(small());
        Media::ResourceBuffer* raw = input.get();
        EXPECT_EQ(filter->filterVideo(context, std::move(input)).get(), raw);
    }
    const auto& v = context.view;
    EXPECT_FLOAT_EQ(v.position[0], 11.5f);
    EXPECT_FLOAT_EQ(v.position[1], -4.0f);
    EXPECT_FLOAT_EQ(v.position[2], 2.0f);
    EXPECT_FLOAT_EQ(v.scale[0], 1.0f);
    // The common scale multiplies the axis scale and the value already there: 2 x 50% = 1 for y,
    // while x gets 50% x 200% = 1.
    EXPECT_FLOAT_EQ(v.scale[1], 1.0f);
    EXPECT_FLOAT_EQ(v.scale[2], 0.05f);
    // The setting counts as transparency in percent: 0.8 x (1 - 0.25) = 0.6.
    EXPECT_FLOAT_EQ(v.alpha, 0.6f);
    EXPECT_FLOAT_EQ(v.rotation[0], 30.0f);
    // Angles add up without being wrapped into one turn: 5 - 400 = -395.
    EXPECT_FLOAT_EQ(v.rotation[2], -395.0f);
    // "拡大率" 0 scales every axis to 0.
    scale.scale.setValueAt(0, 0);
    // The axis scales go back to 100 so that the zeros below can come from the common scale alone.
    scale.x.setValueAt(100, 0);
    scale.z.setValueAt(100, 0);
    Buffer out = run(scale, small(), context);
    EXPECT_EQ(v.scale[0], 0.0f);
    EXPECT_EQ(v.scale[1], 0.0f);
    EXPECT_EQ(v.scale[2], 0.0f);
    // Even at scale 0 the image keeps its size, as only the record changes.
    EXPECT_EQ(out->width, 3u);
}

}  // namespace
