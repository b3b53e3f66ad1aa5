/*
 * Draws small pictures through the mask and image composite filters and compares what is read back
 * with a reference. The script behind FilterReference supplies the mask weights or the sampled
 * picture, and maskedBy and composed apply them to the input on the CPU, so sampling and blending
 * are worked out apart from the shaders. The source picture reaches a filter through NamedPicture,
 * whose context resolves the path "*picture"; it has to stay alive until filterVideo has returned.
 * Other tests put questions about scenes, dropped files and events to filters that draw nothing,
 * and the last one counts shader loads.
 */
#include "effect/filter/ImageComposite.h"
#include "effect/filter/MaskFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "effect/filter/GradationFilter.h"
#include "project/Scene.h"
#include "project/EditLock.h"
#include "project/UpdateSection.h"
#include "tests/effect/filter/ColorReference.h"
#include "tests/effect/filter/FilterReference.h"

namespace mask_composite_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;
using ColorReference::NamedPicture;

// A 6 x 4 picture of varied colours, transparent in one corner.
Image maskPicture()
{
    return ShaderTest::made(6, 4, [](int x, int y) {
        if (x == 0 && y == 0) {
            return Pixel{0, 0, 0, 0};
        }
        // Alpha runs from 0.5 to 0.9 and every colour is multiplied by it, so the pixels are
        // premultiplied. At (5, 3) the sum 8 leaves 3, alpha is 0.8, red 0.8 * 0.5 = 0.4 and green
        // 0.8 * 0.4 = 0.32.
        const float a = 0.5f + 0.1f * static_cast<float>((x + y) % 5);
        return Pixel{a * 0.1f * static_cast<float>(x), a * (1.0f - 0.2f * static_cast<float>(y)), a * 0.5f, a};
    });
}

// The defaults describe an upright, centred, sharp mask, so a case names just what it changes.
// Designated initialisers must follow the order of declaration, which matters when a field is
// added or moved.
struct MaskCase {
    const char* name;
    double x = 0, y = 0, rotation = 0, size = 100, aspect = 0, blur = 0;
    bool invert = false, fit = false;
};

// Each filter is set up with constant items and the mask path "*picture". It can be drawn only
// with a context in which that name is known, or the mask counts as missing.
std::shared_ptr<Effect::MaskFilter> maskFilter(const MaskCase& c)
{
    auto filter = ColorReference::registered<Effect::MaskFilter>();
    filter->x.setValueAt(c.x, 0);
    filter->y.setValueAt(c.y, 0);
    filter->rotation.setValueAt(c.rotation, 0);
    filter->size.setValueAt(c.size, 0);
    filter->aspect.setValueAt(c.aspect, 0);
    filter->blur.setValueAt(c.blur, 0);
    filter->invert.value = c.invert;
    filter->fitOriginalSize.value = c.fit;
    filter->mask.setFilePath(L"*picture");
    return filter;
}

// The image times the mask weight (or one minus it) on every channel.
Image maskedBy(const Image& image, const std::vector<float>& weight, bool invert)
{
    return ShaderTest::made(image.width, image.height, [&](int x, int y) {
        // The weights come as one float per pixel, row by row: in a picture 20 wide, (3, 2) is
        // element 43. Alpha is scaled with the colours, which keeps the result premultiplied.
        const float m = weight[static_cast<std::size_t>(y * image.width + x)];
        return ShaderTest::scale(image.at(x, y), invert ? 1.0f - m : m);
    });
}

TEST(MaskFilter, MultipliesByTheTurnedAndScaledMask)
{
    const MaskCase cases[] = {
        {.name = "size 12"},
        {.name = "moved and turned", .x = 2.5, .y = -3, .rotation = 30, .size = 15},
        {.name = "wider", .size = 12, .aspect = -40},
        {.name = "narrower, inverted", .rotation = -75, .size = 14, .aspect = 50, .invert = true},
        {.name = "fit to the image", .rotation = 10, .size = 3, .aspect = 100, .fit = true},
    };
    const Image image = ShaderTest::fixture(2, 20, 16);
    const Image picture = maskPicture();
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        NamedPicture named(picture);
        const Image got = ShaderTest::readBack(*maskFilter(c)->filterVideo(named.context, ShaderTest::upload(image)));
        // v = size / 6 of the 6 x 4 picture; the aspect narrows one side.
        double mw = c.size / 6.0 * 6.0;
        double mh = c.size / 6.0 * 4.0;
        // Fitting replaces both size and aspect. Its case carries aspect 100, which would
        // otherwise leave a mask of no width, so a filter that still applied the aspect would
        // fail. The rotation stays in force.
        if (c.fit) {
            mw = 20;
            mh = 16;
        } else if (c.aspect > 0) {
            mw *= 1.0 - c.aspect / 100.0;
        } else {
            mh *= 1.0 + c.aspect / 100.0;
        }
        std::ostringstream arguments;
        arguments << c.x << ' ' << c.y << ' ' << mw << ' ' << mh << ' ' << c.rotation;
        ShaderTest::expectNear(got, maskedBy(image, FilterReference::run(20, 16, 1, "mask", arguments.str(), &picture),
                                             c.invert),
                               "masked", 4e-3f);
    }
}

TEST(MaskFilter, TheBlurGrowsTheMaskPastItsSize)
{
    // v is taken before the blur: the 6 x 4 picture grows by the blur on each side and is shown
    // at the same scale, so its sharp part keeps its size on screen.
    const Image image = ShaderTest::fixture(4, 40, 32);
    const Image picture = maskPicture();
    NamedPicture named(picture);
    // The filter blurs with the registered "ぼかし".
    System::Singleton<Effect::EffectService> effects;
    // Size 18 over the 6 pixels of the unblurred picture gives the scale 3 used for the reference
    // below.
    MaskCase c{.name = "blur 3", .size = 18, .blur = 3};
    const Image got = ShaderTest::readBack(*maskFilter(c)->filterVideo(named.context, ShaderTest::upload(image)));
    // The expected mask is made by blurring the same picture with the blur filter directly, so the
    // test covers how the mask is placed and scaled, not the blur itself.
    auto blurred = ColorReference::registered<Effect::BokashiFilter>()->blur(ShaderTest::upload(picture), 3, 0.0f, 0);
    // If the blur did not enlarge the picture, the scale taken before and after it would be the
    // same and the comparison would prove nothing.
    ASSERT_GT(blurred->width, 6u);
    const Image grown = ShaderTest::readBack(*blurred);
    std::ostringstream arguments;
    // The grown picture keeps the scale of 3: a width of 12 would be shown 36 wide, not squeezed
    // back into 18.
    arguments << "0 0 " << blurred->width * 3.0 << ' ' << blurred->height * 3.0 << " 0";
    ShaderTest::expectNear(got, maskedBy(image, FilterReference::run(40, 32, 1, "mask", arguments.str(), &grown), false),
                           "blurred", 4e-3f);
}

// Two kinds of empty mask behave differently. One that shrinks to nothing has weight 0 everywhere,
// so it clears the picture, or keeps all of it when inverted. One whose source cannot be found is
// no mask at all, and the picture passes unchanged whether inverted or not.
TEST(MaskFilter, DegenerateAndMissingMasks)
{
    const Image image = ShaderTest::fixture(6, 8, 8);
    const Image clear = ShaderTest::blank(8, 8);
    const struct {
        MaskCase mask;
        const char* path;
        bool cleared;
    } cases[] = {
        {{.name = "size 0", .size = 0}, "*picture", true},
        {{.name = "size 0.4", .size = 0.4}, "*picture", true},
        {{.name = "size 0, inverted", .size = 0, .invert = true}, "*picture", false},
        {{.name = "aspect 100", .aspect = 100}, "*picture", true},
        {{.name = "aspect -100, inverted", .aspect = -100, .invert = true}, "*picture", false},
        {{.name = "no such buffer"}, "*nothing", false},
        {{.name = "no such buffer, inverted", .invert = true}, "*nothing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask.name);
        NamedPicture named(maskPicture());
        auto filter = maskFilter(c.mask);
        // Widens the path character by character, which is enough because the paths in the table
        // are plain ASCII.
        filter->mask.setFilePath(std::wstring(c.path, c.path + std::char_traits<char>::length(c.path)));
        ShaderTest::expectNear(ShaderTest::readBack(*filter->filterVideo(named.context, ShaderTest::upload(image))),
                               c.cleared ? clear : image, "result");
    }
    // Scene 0 gives no mask.
    NamedPicture named(maskPicture());
    auto filter = maskFilter({.name = "scene 0"});
    // Both fields decide the source: -1 turns the figure off, and only then does the scene number
    // count.
    filter->mask.figureIndex = -1;
    filter->mask.sceneId = 0;
    ShaderTest::expectNear(ShaderTest::readBack(*filter->filterVideo(named.context, ShaderTest::upload(image))), image,
                           "scene 0");
}

TEST(MaskFilter, AFigureOf100KeepsOnlyTheCentralSquare)
{
    // Opaque everywhere, so the alpha read back is the mask weight itself. The centre is (960,
    // 540), and a figure of 100 reaches 50 to each side: x 910 to 1009 and y 490 to 589.
    const Image image = ShaderTest::blank(1920, 1080, {0.5f, 0.25f, 0.125f, 1.0f});
    for (bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        auto filter = ColorReference::registered<Effect::MaskFilter>();
        filter->invert.value = invert;
        Render::RenderVideoTargetObject context;
        const Image got = ShaderTest::readBack(*filter->filterVideo(context, ShaderTest::upload(image)));
        int kept = 0;
        for (int y = 0; y < 1080; ++y) {
            for (int x = 0; x < 1920; ++x) {
                const bool inside = x >= 910 && x < 1010 && y >= 490 && y < 590;
                const float a = got.at(x, y)[3];
                if (!inside) {
                    // Asserted, not expected, so that a misplaced mask stops at the first wrong
                    // pixel instead of reporting up to two million.
                    ASSERT_NEAR(a, invert ? 1.0f : 0.0f, 1e-3f) << x << ',' << y;
                } else if (a > 0.5f) {
                    ++kept;
                }
            }
        }
        // The circle of the figure covers about pi / 4 of its square.
        const int disc = invert ? 10000 - 7854 : 7854;
        EXPECT_NEAR(kept, disc, 300);
    }
}

// The scene counts as shown once the figure is off and the mask's scene number equals the first
// number the scene was made with; the scene made with 4 is refused.
TEST(MaskFilter, AnswersForTheSceneItShows)
{
    Effect::MaskFilter filter;
    Edit::Scene scene{3, 1};
    scene.videoRate = 30;
    scene.videoScale = 1;
    // Frames count from 0, so a last frame of 59 means a length of 60 frames, the divisor in the
    // fitted time below.
    scene.layers.lastFrame = 59;
    EXPECT_FALSE(filter.usesReferenceScene(scene)) << "a figure";
    EXPECT_EQ(filter.getReferenceSceneIndex(), -1);
    filter.mask.figureIndex = -1;
    filter.mask.sceneId = 3;
    EXPECT_TRUE(filter.usesReferenceScene(scene));
    EXPECT_EQ(filter.getReferenceSceneIndex(), 3);
    // The variable is both input and output. Without fitting, the 4.0 is overwritten with 45
    // frames / 30 per second = 1.5 seconds.
    double time = 4.0;
    EXPECT_TRUE(filter.getReferenceSceneTime(scene, 45, time));
    EXPECT_DOUBLE_EQ(time, 1.5);
    filter.fitSceneLength.value = true;
    // Has to be set again after the call above replaced it. With fitting, the incoming 4.0 is the
    // length to spread the frames over: 45 of 60 frames is three quarters, so the result is 3.0.
    time = 4.0;
    EXPECT_TRUE(filter.getReferenceSceneTime(scene, 45, time));
    EXPECT_DOUBLE_EQ(time, 45.0 / 60.0 * 4.0);
    Edit::Scene other{4, 2};
    EXPECT_FALSE(filter.usesReferenceScene(other));
}

// "画像合成" of the named picture.
struct CompositeCase {
    const char* name;
    double zoom = 100, x = 0, y = 0;
    std::int32_t mode = 2;
    bool loop = true;
};

// Like maskFilter, the result needs a context that knows "*picture". The case's mode and loop flag
// are written straight to the items, so a mode outside the list can be set too.
std::shared_ptr<Effect::ImageComposite> composite(const CompositeCase& c)
{
    auto filter = ColorReference::registered<Effect::ImageComposite>();
    filter->scale.setValueAt(c.zoom, 0);
    filter->x.setValueAt(c.x, 0);
    filter->y.setValueAt(c.y, 0);
    filter->mode.value = c.mode;
    filter->loopImage.value = c.loop;
    filter->image.setFilePath(L"*picture");
    return filter;
}

// The blend state of each mode, premultiplied.
Pixel composed(const Pixel& s, const Pixel& d, std::int32_t mode)
{
    Pixel o{};
    for (std::size_t c = 0; c < 4; ++c) {
        // s is the sampled picture and d the filter's input. With alpha 0.5 for s and 0.4 for d,
        // modes 0 and 1 both give 0.7, modes 2 and 4 give 0.2 and mode 3 gives 0.5. Modes 2 and 4
        // differ in whose colour survives: s in the former, d in the latter. Mode 3 takes its
        // colour from d but its alpha from s alone.
        switch (mode) {
        case 0: o[c] = s[c] + d[c] * (1.0f - s[3]); break;
        case 1: o[c] = s[c] * (1.0f - d[3]) + d[c]; break;
        case 2: o[c] = s[c] * d[3]; break;
        case 3: o[c] = c < 3 ? d[c] * s[3] : s[3]; break;
        default: o[c] = d[c] * s[3]; break;
        }
    }
    return o;
}

TEST(ImageComposite, SamplesThePictureOverTheFootprintOfEachPixel)
{
    // The smaller the zoom, the more of the picture falls into one output pixel: at 10 % it spans
    // 10 by 10 picture pixels. The cases sit on both sides of the points where the number of
    // samples changes, up to the limit of 16 x 16, and mix looping with a border.
    const CompositeCase cases[] = {
        {.name = "100 %, mode 0", .zoom = 100, .x = 1.5, .y = -2, .mode = 0},
        {.name = "above 95.24: one sample", .zoom = 96, .mode = 1},
        {.name = "enlarged, border", .zoom = 250, .x = 3, .mode = 2, .loop = false},
        {.name = "95 %: a 1 x 1 box", .zoom = 95, .mode = 3},
        {.name = "10 %: 6 x 6", .zoom = 10, .mode = 4},
        {.name = "10 %, border", .zoom = 10, .x = -4, .mode = 0, .loop = false},
        {.name = "3.45 %: 16 x 16", .zoom = 3.45, .mode = 2},
        {.name = "2 %: still 16 x 16", .zoom = 2, .y = 7, .mode = 3},
        {.name = "40 %, border, mode 4", .zoom = 40, .x = 2, .y = 1, .mode = 4, .loop = false},
    };
    const Image image = ShaderTest::fixture(8, 24, 20);
    // At 9 x 7 the picture is smaller than the 24 x 20 input, so at 100 % the area beyond its
    // edges is visible and repeating differs from a border.
    const Image picture = ShaderTest::fixture(11, 9, 7);
    for (const CompositeCase& c : cases) {
        SCOPED_TRACE(c.name);
        NamedPicture named(picture);
        const Image got = ShaderTest::readBack(*composite(c)->filterVideo(named.context, ShaderTest::upload(image)));
        std::ostringstream arguments;
        arguments << c.zoom / 100.0 << ' ' << c.x << ' ' << c.y << ' ' << (c.loop ? 1 : 0) << ' ' << c.mode;
        // Asks for four values per pixel, the sampled picture before blending. The blend with the
        // input is then done by composed.
        const Image sampled =
            FilterReference::image(24, 20, FilterReference::run(24, 20, 4, "composite", arguments.str(), &picture));
        ShaderTest::expectNear(got, ShaderTest::made(24, 20, [&](int x, int y) {
                                   return composed(sampled.at(x, y), image.at(x, y), c.mode);
                               }),
                               "composite", 4e-3f);
    }
}

// In each of these cases the input must come through unchanged, even in mode 2, where blending
// with an empty source would clear it.
TEST(ImageComposite, PassesThePictureWithoutASourceOrScale)
{
    const Image image = ShaderTest::fixture(3, 8, 6);
    const struct {
        const char* name;
        double zoom;
        std::int32_t mode;
        const wchar_t* path;
    } cases[] = {
        {"拡大率 0", 0, 2, L"*picture"},
        {"no source", 100, 2, L""},
        {"no such buffer", 100, 2, L"*nothing"},
        {"a file that cannot be read", 100, 2, L"/nowhere/missing.png"},
        {"an unlisted mode", 100, 7, L"*picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NamedPicture named(ShaderTest::fixture(5, 4, 4));
        auto filter = composite({.name = c.name, .zoom = c.zoom, .mode = c.mode});
        filter->image.setFilePath(c.path);
        ShaderTest::expectNear(ShaderTest::readBack(*filter->filterVideo(named.context, ShaderTest::upload(image))),
                               image, "result");
    }
}

TEST(ImageComposite, AnswersForItsSceneAndItsDroppedFiles)
{
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    // The filter strings contain embedded nulls: a description, a null, the pattern and a closing
    // null. The length of 24 is passed because a string built from the pointer alone would end at
    // the first null and lose the pattern.
    hooks->inputFilter = [](const std::wstring& category) {
        return category == L"ImageFile" ? std::wstring(L"ImageFile (*.png)\0*.png\0", 24)
                                        : std::wstring(L"VideoFile (*.avi)\0*.avi\0", 24);
    };
    Effect::ImageComposite filter;
    Edit::Scene scene{2, 1};
    scene.videoRate = 25;
    scene.videoScale = 1;
    EXPECT_FALSE(filter.usesReferenceScene(scene));
    EXPECT_EQ(filter.getReferenceSceneIndex(), -1);
    filter.image.sceneId = 2;
    EXPECT_TRUE(filter.usesReferenceScene(scene));
    EXPECT_EQ(filter.getReferenceSceneIndex(), 2);
    double time = 0.0;
    // 50 frames at 25 per second are 2.0 seconds.
    EXPECT_TRUE(filter.getReferenceSceneTime(scene, 50, time));
    EXPECT_DOUBLE_EQ(time, 2.0);

    // A dropped file by its extension.
    Effect::EffectEvent drop;
    drop.kind = 2;
    EXPECT_TRUE(filter.acceptsFileExtension(drop, {L"/m/picture.png"}));
    EXPECT_TRUE(filter.acceptsFileExtension(drop, {L"/m/movie.avi"}));
    // Neither of the two patterns given by the hook covers .wav, and a drop without any file is
    // refused as well.
    EXPECT_FALSE(filter.acceptsFileExtension(drop, {L"/m/sound.wav"}));
    EXPECT_FALSE(filter.acceptsFileExtension(drop, {}));

    // "ループ再生" only for a movie or a scene.
    const struct {
        // A path that begins with "*" names a buffer, and it gets the row as a movie does. The
        // last field is whether the row is expected.
        const wchar_t* path;
        std::int32_t scene;
        bool row;
    } sources[] = {
        {L"", -1, false}, {L"/m/picture.png", -1, false}, {L"/m/movie.avi", -1, true}, {L"", 2, true},
        {L"*buffer", -1, true},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.scene);
        // One filter is used for all sources, so path and scene are both written each time; a
        // scene left over from the previous entry would decide the result.
        filter.image.path = s.path;
        filter.image.sceneId = s.scene;
        filter.updateItemVisibility();
        EXPECT_EQ(filter.loopPlayback.hasRow, s.row);
    }

    // A new choice of picture refreshes the panels; other events are not the filter's.
    Edit::EditLock lock;
    Edit::UpdateSection section(nullptr, lock);
    Effect::EffectEvent change;
    // An event of kind 1 reports a change of item. The filter answers by marking the section it
    // finds in scope, so the section must outlive the call.
    change.kind = 1;
    change.scope = &section;
    EXPECT_TRUE(filter.onEffectEvent(change));
    EXPECT_TRUE(section.effectsChanged);
    change.kind = 3;
    EXPECT_FALSE(filter.onEffectEvent(change));
}

}  // namespace

namespace {

// Each class loads its shader once, in its prototype; instances draw with it.
TEST(PictureFilters, InstancesShareTheirClassesShaders)
{
    auto gradation = ColorReference::registered<Effect::GradationFilter>();
    auto mask = ColorReference::registered<Effect::MaskFilter>();
    auto picture = ColorReference::registered<Effect::ImageComposite>();
    // Counted after the three registered calls, so whatever loading they cause is already included
    // and the draws below must add nothing.
    const std::uint64_t loaded = Effect::filterShadersLoaded();
    NamedPicture named(maskPicture());
    mask->mask.setFilePath(L"*picture");
    picture->image.setFilePath(L"*picture");
    for (const std::shared_ptr<Effect::EffectBase>& filter :
         {std::shared_ptr<Effect::EffectBase>(gradation), std::shared_ptr<Effect::EffectBase>(mask),
          std::shared_ptr<Effect::EffectBase>(picture)}) {
        EXPECT_TRUE(filter->filterVideo(named.context, ShaderTest::upload(ShaderTest::fixture(1, 4, 4))));
    }
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded);
    // Built directly and not through the registry, so it has no shared resource until
    // createResource loads one. The count rising by exactly one shows that the counter does notice
    // a load, which gives the equality above its meaning.
    Effect::GradationFilter another;
    another.createResource();
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded + 1);
}

}  // namespace

}  // namespace mask_composite_test
