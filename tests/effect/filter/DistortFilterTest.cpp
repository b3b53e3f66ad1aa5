/*
 * Checks the displacement, ripple and polar filters by drawing small synthetic pictures on the
 * GPU, reading the result back and comparing it with distort_reference.py or with values worked
 * out in place. Each case is a plain struct whose fields are copied into a freshly registered
 * filter and, for the reference runs, written in a fixed order as the script's arguments.
 * Displacement also needs a map, which reaches the filter through the context's resource cache
 * under a name or through the image caches as a file. The filter's map blur comes from the effect
 * service, so that singleton has to be alive while a displacement is drawn. Further tests pin down
 * neutral inputs, degenerate settings, editor events and shader loading.
 */
#include "effect/filter/DisplacementFilter.h"
#include "effect/filter/PolarFilter.h"
#include "effect/filter/RippleFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/filter/FilterPass.h"
#include "media/ImageBuffer.h"
#include "project/EditLock.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/VramCache.h"
#include "tests/effect/filter/BlurReference.h"
#include "tests/effect/filter/ColorReference.h"

namespace distort_filter_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;
using ColorReference::NamedPicture;

// A smooth picture whose colours change across and down.
Image picture(int width, int height)
{
    // Colours are multiplied by alpha before they are stored, so the texels are premultiplied.
    // Alpha runs from 0.6 in the first texel towards 1 in the opposite corner, which means an
    // error in sampling alpha shows up as well as one in colour.
    return ShaderTest::made(width, height, [&](int x, int y) {
        const float u = static_cast<float>(x) / static_cast<float>(width);
        const float v = static_cast<float>(y) / static_cast<float>(height);
        const float a = 0.6f + 0.4f * u * v;
        return Pixel{ShaderTest::quantised(a * u), ShaderTest::quantised(a * v), ShaderTest::quantised(a * 0.5f),
                     ShaderTest::quantised(a)};
    });
}

// A map whose red and green wander on both sides of mid grey, with a partly transparent corner.
Image wavyMap(int width, int height)
{
    // Red and green are premultiplied by a, while blue stays at 0.25, which is still below the
    // smallest alpha of 0.5 and so a valid premultiplied value. The 2 by 2 corner with alpha 0.5
    // makes the reference and the filter agree on how a translucent map texel counts.
    return ShaderTest::made(width, height, [&](int x, int y) {
        const float a = x < 2 && y < 2 ? 0.5f : 1.0f;
        const float r = 0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.9f + 0.3f);
        const float g = 0.5f + 0.5f * std::cos(static_cast<float>(y) * 1.3f);
        return Pixel{ShaderTest::quantised(a * r), ShaderTest::quantised(a * g), 0.25f, a};
    });
}

// One parameter set for the displacement filter. The amounts default to 0, so a case names only
// what it changes and everything else stays neutral. Designated initialisers have to follow the
// declaration order, and displaceReference writes the fields in that same order, so a new field
// must be placed with both in mind.
struct DisplaceCase {
    const char* name;
    double x = 0, y = 0, rotation = 0, size = 24, aspect = 0, blur = 0;
    double moveX = 0, moveY = 0, scale = 0, scaleAspect = 0, turn = 0;
    std::int32_t method = 0;
    bool fit = false;
};

// Copies every field of the case into a new filter, so no test depends on the filter's own
// defaults. The map path "*picture" refers to the buffer stored under the name "picture" in the
// context's resource cache; the caller has to supply a context that holds it.
std::shared_ptr<Effect::DisplacementFilter> displacement(const DisplaceCase& c)
{
    auto filter = ColorReference::registered<Effect::DisplacementFilter>();
    filter->x.setValueAt(c.x, 0);
    filter->y.setValueAt(c.y, 0);
    filter->rotation.setValueAt(c.rotation, 0);
    filter->size.setValueAt(c.size, 0);
    filter->aspect.setValueAt(c.aspect, 0);
    filter->blur.setValueAt(c.blur, 0);
    filter->moveX.setValueAt(c.moveX, 0);
    filter->moveY.setValueAt(c.moveY, 0);
    filter->scaleAmount.setValueAt(c.scale, 0);
    filter->scaleAspect.setValueAt(c.scaleAspect, 0);
    filter->rotateAmount.setValueAt(c.turn, 0);
    filter->method.value = c.method;
    filter->fitOriginalSize.value = c.fit;
    filter->map.setFilePath(L"*picture");
    return filter;
}

// Draws one case with the map given as a named buffer. A null result becomes a 0 by 0 image, so
// the size checks of the caller fail with a message instead of a null pointer being read.
Image displaced(const DisplaceCase& c, const Image& image, const Image& map)
{
    NamedPicture named(map);
    // The map's blur is the registered "ぼかし".
    System::Singleton<Effect::EffectService> effects;
    auto out = displacement(c)->filterVideo(named.context, ShaderTest::upload(image));
    return out ? ShaderTest::readBack(*out) : Image{0, 0, {}};
}

// Computes the expected picture outside the GPU. The map travels as a raw file, which carries no
// size of its own here, so width and height follow the path on the command line. The file is
// removed once the script has answered.
Image displaceReference(const DisplaceCase& c, const Image& image, const Image& map)
{
    const std::string mapFile = TestSupport::rawFile(map, "displacement_map");
    std::ostringstream arguments;
    // The arguments are positional, so their order is a contract with the script. The flag fit is
    // streamed as 0 or 1.
    arguments << "displace " << mapFile << ' ' << map.width << ' ' << map.height << ' ' << c.x << ' ' << c.y << ' '
              << c.rotation << ' ' << c.size << ' ' << c.aspect << ' ' << c.blur << ' ' << c.moveX << ' ' << c.moveY
              << ' ' << c.scale << ' ' << c.scaleAspect << ' ' << c.turn << ' ' << c.method << ' ' << c.fit;
    Image want = TestSupport::imageReference("distort_reference.py", image, arguments.str());
    std::filesystem::remove(mapFile);
    return want;
}

TEST(DisplacementFilter, MatchesTheReferenceInEachMethod)
{
    // The cases cover each method with gentle and strong amounts, since weak displacement takes
    // single samples and strong displacement averages a footprint. The fitted case has size 3 and
    // aspect 100 on purpose: without fit an aspect of 100 leaves nothing to draw, as the
    // degenerate cases below show.
    const DisplaceCase cases[] = {
        {.name = "move, gentle: single samples", .moveX = 1.5, .moveY = -1.0},
        {.name = "move, strong: footprints averaged", .x = 3, .y = -2, .moveX = 12, .moveY = 7},
        {.name = "move, turned and narrowed map", .rotation = 30, .size = 30, .aspect = 40, .moveX = 6, .moveY = 4},
        {.name = "move, flattened map", .rotation = -50, .aspect = -60, .moveX = -5, .moveY = 9},
        {.name = "move, map fitted to the picture", .rotation = 10, .size = 3, .aspect = 100, .moveX = 4, .fit = true},
        {.name = "move, blurred map grows past its size", .size = 20, .blur = 3, .moveX = 8, .moveY = 8},
        {.name = "scale up", .x = 2, .scale = 60, .method = 1},
        {.name = "scale down, horizontal kept", .scale = -80, .scaleAspect = 50, .method = 1},
        {.name = "scale up, vertical kept", .rotation = 20, .scale = 150, .scaleAspect = -30, .method = 1},
        {.name = "rotate", .y = 3, .turn = 4, .method = 2},
        {.name = "rotate strongly, turned map", .rotation = 45, .size = 28, .turn = -15, .method = 2},
    };
    const Image image = picture(32, 28);
    const Image map = wavyMap(12, 9);
    for (const DisplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Image got = displaced(c, image, map);
        // Size comes first because displaced returns an empty image on failure, and the comparison
        // after it reads texel by texel. The tolerance of 4e-3 is about one step of an 8-bit
        // channel, 1/255 = 0.0039.
        ASSERT_EQ(got.width, image.width) << "the size is kept";
        ASSERT_EQ(got.height, image.height);
        ShaderTest::expectNear(got, displaceReference(c, image, map), "displaced", 4e-3f);
    }
}

// An image file's map comes from the VRAM cache, blurred once per cache entry and blur: each
// frame equals the same map given as a named buffer, and the file is read once.
TEST(DisplacementFilter, AFileMapIsKeptBlurredPerCacheEntry)
{
    System::ScopedHooks<System::CoreHooks> core(System::coreHooks());
    System::ScopedHooks<Cache::MediaCacheHooks> media(Cache::mediaCacheHooks());
    // The factories are set before the CacheService below is constructed, so they are in place
    // whenever the service asks for its caches.
    core->makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
    core->makeVramCache = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
    int reads = 0;
    // Stands in for the file decoder and counts how often it is asked. Red rises from 40 to 40 +
    // 17 * 11 = 227 and green falls from 200 to 200 - 19 * 8 = 48, so no byte wraps and each texel
    // of the 12 by 9 map is distinct.
    media->readVideo = [&reads](const std::wstring&, std::int32_t) {
        ++reads;
        auto made = Media::ImageBuffer::makeShared(Platform::Gpu::kFormatRgba8Unorm, 12, 9, 0);
        for (std::uint32_t y = 0; y < 9; ++y) {
            // Pitch is a distance in bytes, so the row offset is added to a byte pointer; rows may
            // be wider than 12 * 4 bytes.
            auto* row = made->pixels.as<std::uint8_t>() + y * made->pitch;
            for (std::uint32_t x = 0; x < 12; ++x) {
                const std::uint8_t wave[4] = {static_cast<std::uint8_t>(40 + 17 * x), static_cast<std::uint8_t>(200 - 19 * y),
                                              static_cast<std::uint8_t>(90), 255};
                std::copy(wave, wave + 4, row + 4 * x);
            }
        }
        return made;
    };
    System::Singleton<Cache::CacheService> caches;
    // The GPU first: the registered blur loads its shaders when the effect service starts.
    auto filter = ColorReference::registered<Effect::DisplacementFilter>();
    System::Singleton<Effect::EffectService> effects;
    Cache::CacheService& service = *System::Singleton<Cache::CacheService>::getInstance();
    Cache::VramCache& vram = *service.getVramCache();
    const Image image = picture(32, 28);
    filter->size.setValueAt(20, 0);
    filter->moveX.setValueAt(8, 0);
    filter->moveY.setValueAt(-6, 0);
    filter->map.setFilePath(L"/m/map.png");
    // Choosing a file path has to leave no built-in figure selected, otherwise the rest of the
    // test would not read the file at all.
    ASSERT_EQ(filter->map.figureIndex, -1);
    // The order matters: 3 twice asks for the kept result again, 1 and 0 change the blur, and the
    // last 1 returns from an unblurred map. If a new blur were applied to an already blurred map,
    // the pass with 1 after 3 would differ from its fresh counterpart.
    for (const double blur : {3.0, 3.0, 1.0, 0.0, 1.0}) {
        SCOPED_TRACE(blur);
        filter->blur.setValueAt(blur, 0);
        Render::RenderVideoTargetObject context;
        auto got = filter->filterVideo(context, ShaderTest::upload(image));
        ASSERT_TRUE(got);
        // Builds the expected picture with a second filter that has the same settings but takes
        // the map by name. The map is a clone of the cached resource, so whatever this filter does
        // to its copy cannot touch the cache entry under test. The buffers live only inside the
        // lambda while context keeps a pointer to them, which is why each pass starts with a new
        // context and does not draw with it afterwards.
        const Image want = [&] {
            auto named = ColorReference::registered<Effect::DisplacementFilter>();
            named->size.setValueAt(20, 0);
            named->moveX.setValueAt(8, 0);
            named->moveY.setValueAt(-6, 0);
            named->blur.setValueAt(blur, 0);
            named->map.setFilePath(L"*picture");
            Render::ResourceCache buffers{1 << 24};
            buffers.insert("picture", vram.getImageResource(L"/m/map.png")->clone(), 12 * 9);
            context.resourceCache = &buffers;
            return ShaderTest::readBack(*named->filterVideo(context, ShaderTest::upload(image)));
        }();
        ShaderTest::expectNear(ShaderTest::readBack(*got), want, "as a named buffer", 1e-6f);
    }
    // Five passes, three blur strengths and the direct lookups for the expected pictures all share
    // one decoded file.
    EXPECT_EQ(reads, 1);
    // A new cache entry is blurred anew: a cleared cache reads the file again.
    vram.clear();
    // The VRAM cache is built on top of the image cache, so both are emptied before the read count
    // is expected to rise.
    service.getImageCache()->clear();
    Render::RenderVideoTargetObject context;
    ASSERT_TRUE(filter->filterVideo(context, ShaderTest::upload(image)));
    EXPECT_EQ(reads, 2);
}

// Mid grey is the neutral value of the map: a channel of 0.5 gives no displacement whatever the
// amount. The amounts are far larger than the 24 by 20 picture, so even a small offset from the
// neutral point would be visible. Fitting the map makes it cover every pixel.
TEST(DisplacementFilter, AMidGreyMapLeavesThePictureInEveryMethod)
{
    const Image image = picture(24, 20);
    const Image grey = ShaderTest::blank(10, 10, {0.5f, 0.5f, 0.5f, 1.0f});
    for (std::int32_t method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        const DisplaceCase c{.name = "grey", .rotation = 15, .moveX = 300, .moveY = -200, .scale = 400,
                             .turn = 90, .method = method, .fit = true};
        ShaderTest::expectNear(displaced(c, image, grey), image, "unchanged");
    }
}

TEST(DisplacementFilter, FullRedMovesTheSampleAHundredPixels)
{
    // Distinct columns; the map covers the whole picture.
    const Image image = ShaderTest::made(300, 4, [](int x, int) {
        return Pixel{ShaderTest::quantised(static_cast<float>(x) / 300.0f), 0.25f, 0.5f, 1.0f};
    });
    // The shift follows (red - 0.5) * 2 * moveX, so with moveX at 100 a red of 1 gives +100, 0
    // gives -100 and 0.5 gives 0. Green stays at 0.5 and moveY at 0, so nothing moves vertically.
    const struct {
        float red;
        int shift;
    } maps[] = {{1.0f, 100}, {0.0f, -100}, {0.5f, 0}};
    for (const auto& m : maps) {
        SCOPED_TRACE(m.red);
        const Image map = ShaderTest::blank(8, 8, {m.red, 0.5f, 0.0f, 1.0f});
        const Image got = displaced({.name = "red", .moveX = 100, .fit = true}, image, map);
        // Away from the map's edges, where it fades into the transparent border.
        for (int x = 20; x < 280; ++x) {
            // The shift moves the sampling point, not the picture: for red 1 the pixel at 50 shows
            // column 150. At 250 it asks for column 350, past the 300 columns, and has to come out
            // transparent. The 8 map texels are 37.5 pixels wide here, so starting at 20 stays
            // beyond the outer half texel of 18.75 pixels.
            const Pixel want = image.at(x + m.shift, 2);
            ASSERT_NEAR(got.at(x, 2)[0], want[0], 2e-3f) << x;
            ASSERT_NEAR(got.at(x, 2)[3], want[3], 2e-3f) << x << ": transparent past the picture";
        }
    }
}

TEST(DisplacementFilter, ScaleOfAHundredMagnifiesByTwo)
{
    // Red and green full: every pixel samples halfway to the map's centre, here the picture's.
    const Image image = picture(40, 40);
    const Image map = ShaderTest::blank(8, 8, {1.0f, 1.0f, 0.0f, 1.0f});
    for (double aspect : {0.0, 100.0}) {
        SCOPED_TRACE(aspect);
        const Image got = displaced({.name = "x2", .scale = 100, .scaleAspect = aspect, .method = 1, .fit = true},
                                    image, map);
        // Away from the map's edges, where it fades into the transparent border.
        for (int y = 4; y < 36; y += 3) {
            // The map texels are 5 pixels wide on the 40 pixel picture, so a margin of 4 clears
            // the outer half texel of 2.5 pixels. Every third pixel is enough for a smooth
            // picture.
            for (int x = 4; x < 36; x += 3) {
                // Pixel centre p samples 20 + (p - 20) / 2 across (or p itself with "拡大縦横" 100).
                const float px = static_cast<float>(x) + 0.5f;
                const float py = static_cast<float>(y) + 0.5f;
                const float u = aspect > 0 ? px : 20.0f + (px - 20.0f) / 2.0f;
                // For y = 4 the pixel centre is 4.5 and the sample lies at 20 + (4.5 - 20) / 2 =
                // 12.25. The vertical direction keeps this scale for both aspects, as a positive
                // aspect takes the effect away from the horizontal only.
                const float v = 20.0f + (py - 20.0f) / 2.0f;
                const Pixel want = ShaderTest::bilinearBorder(image, u / 40.0f, v / 40.0f);
                for (std::size_t k = 0; k < 4; ++k) {
                    ASSERT_NEAR(got.at(x, y)[k], want[k], 2e-3f) << x << ',' << y;
                }
            }
        }
    }
}

// Separates settings that leave the map without area from those that are merely small. A size of
// 0.4 hands the input back while 0.6 draws, and an aspect of 100 or -100 collapses one side of the
// map unless it is fitted to the picture.
TEST(DisplacementFilter, DegenerateSizesAndMethods)
{
    const Image image = picture(12, 10);
    const Image map = wavyMap(6, 6);
    const struct {
        DisplaceCase c;
        bool same;  // the input buffer itself comes back
    } cases[] = {
        {{.name = "size 0", .size = 0, .moveX = 50}, true},
        {{.name = "size 0.4", .size = 0.4, .moveX = 50}, true},
        {{.name = "aspect 100", .aspect = 100, .moveX = 50}, true},
        {{.name = "aspect -100", .aspect = -100, .moveX = 50}, true},
        {{.name = "aspect 100, fitted", .aspect = 100, .moveX = 50, .fit = true}, false},
        {{.name = "size 0.6", .size = 0.6, .moveX = 50}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c.name);
        NamedPicture named(map);
        auto input = ShaderTest::upload(image);
        // The address is remembered before ownership moves into the filter. It is compared and not
        // dereferenced, and tells an untouched input apart from a new buffer with equal pixels.
        Media::ResourceBuffer* raw = input.get();
        auto out = displacement(c.c)->filterVideo(named.context, std::move(input));
        ASSERT_TRUE(out);
        EXPECT_EQ(out.get() == raw, c.same);
        EXPECT_EQ(out->width, 12u);
        EXPECT_EQ(out->height, 10u);
    }
    // A method from outside the list ends the chain; without a map the picture passes.
    for (std::int32_t method : {-1, 3}) {
        NamedPicture named(map);
        DisplaceCase c{.name = "method", .moveX = 5};
        auto filter = displacement(c);
        // The valid method that displacement stored is overwritten here. Both neighbours of the
        // range 0 to 2 give a null result, which differs from the cases above that pass the
        // picture through.
        filter->method.value = method;
        EXPECT_FALSE(filter->filterVideo(named.context, ShaderTest::upload(image))) << method;
    }
    NamedPicture named(map);
    auto filter = displacement({.name = "no map", .moveX = 5});
    // No buffer is stored under this name, so the map cannot be found. The filter then returns the
    // very input buffer instead of null.
    filter->map.setFilePath(L"*nothing");
    auto input = ShaderTest::upload(image);
    Media::ResourceBuffer* raw = input.get();
    EXPECT_EQ(filter->filterVideo(named.context, std::move(input)).get(), raw);
}

TEST(DisplacementFilter, AnswersForItsSceneItsRowsAndDroppedFiles)
{
    // A new filter starts with a figure as its map and so refers to no scene. Only after
    // figureIndex becomes -1 and sceneId is set does it answer for a scene, and then just for the
    // one whose id matches.
    Effect::DisplacementFilter filter;
    Edit::Scene scene{3, 1};
    scene.videoRate = 30;
    scene.videoScale = 1;
    scene.layers.lastFrame = 59;
    EXPECT_FALSE(filter.usesReferenceScene(scene)) << "a figure";
    EXPECT_EQ(filter.getReferenceSceneIndex(), -1);
    filter.map.figureIndex = -1;
    filter.map.sceneId = 3;
    EXPECT_TRUE(filter.usesReferenceScene(scene));
    EXPECT_FALSE(filter.usesReferenceScene(*std::make_unique<Edit::Scene>(4, 2)));
    EXPECT_EQ(filter.getReferenceSceneIndex(), 3);
    // The time argument works both ways: it enters as the object's length in seconds and leaves as
    // the time inside the scene. At 30 frames per second frame 45 is 1.5 s. With fitSceneLength
    // the 60 frames, 0 to 59, are spread over 4 s, giving 45 / 60 * 4 = 3 s.
    double time = 4.0;
    EXPECT_TRUE(filter.getReferenceSceneTime(scene, 45, time));
    EXPECT_DOUBLE_EQ(time, 1.5) << "the scene's own frame time";
    filter.fitSceneLength.value = true;
    time = 4.0;
    EXPECT_TRUE(filter.getReferenceSceneTime(scene, 45, time));
    EXPECT_DOUBLE_EQ(time, 45.0 / 60.0 * 4.0) << "stretched over the object's 4 seconds";

    // Rows per method.
    Effect::EffectItemNumber* amounts[] = {&filter.moveX, &filter.moveY, &filter.scaleAmount, &filter.scaleAspect,
                                           &filter.rotateAmount};
    // Gives for each entry of amounts the one method that uses it: both moves belong to 0, both
    // scale items to 1 and the rotation to 2. Each method therefore has to show its own rows and
    // hide the others.
    const int methodOf[] = {0, 0, 1, 1, 2};
    for (std::int32_t method : {0, 1, 2}) {
        filter.method.value = method;
        filter.updateItemVisibility();
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(amounts[i]->createsRow != 0, methodOf[i] == method) << "amount " << i << ", method " << method;
        }
    }

    // A new method rebuilds the rows and leaves the event unhandled; other kinds change nothing.
    for (std::int32_t kind : {1, 3}) {
        // The lock is declared before the section that uses it, so it is destroyed after it. Each
        // kind gets its own section, as effectsChanged must not carry over from the previous
        // event.
        Edit::EditLock lock;
        Edit::UpdateSection section(nullptr, lock);
        Effect::EffectEvent change;
        change.kind = kind;
        change.scope = &section;
        EXPECT_FALSE(filter.onEffectEvent(change)) << kind;
        EXPECT_EQ(section.effectsChanged, kind == 1);
    }

    // Dropped image files only.
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    hooks->inputFilter = [](const std::wstring& category) {
        // The filter text holds a description and a pattern, each ended by a null character. The
        // length of 24 is passed explicitly, 17 + 1 + 5 + 1, because the string would otherwise
        // stop at the first null and lose the pattern.
        return category == L"ImageFile" ? std::wstring(L"ImageFile (*.png)\0*.png\0", 24)
                                        : std::wstring(L"VideoFile (*.avi)\0*.avi\0", 24);
    };
    Effect::EffectEvent drop;
    drop.kind = 2;
    EXPECT_TRUE(filter.acceptsFileExtension(drop, {L"/m/map.png"}));
    EXPECT_FALSE(filter.acceptsFileExtension(drop, {L"/m/movie.avi"}));
    EXPECT_FALSE(filter.acceptsFileExtension(drop, {}));
}

// The context of an object of frames 0-300 at frame, in a 30 fps scene.
struct Timed {
    // The context keeps a pointer to the scene member, so a Timed must stay where it was built; a
    // copy would still point into the first one. Both frame and time are counted in frames, not
    // seconds.
    explicit Timed(std::int32_t frame)
    {
        context.scene = &scene;
        context.object = std::make_shared<Edit::Object>(0, 0, 300);
        context.frame = frame;
        context.time = frame;
    }
    Edit::Scene scene{1, 1};
    Render::RenderVideoTargetObject context;
};

// One parameter set for the ripple filter. A count of 0 means endless waves, and the default frame
// 15 is half a second at 30 frames per second. The default centre lies off the pixel grid, so a
// case exercises interpolation unless it moves the centre.
struct RippleCase {
    const char* name;
    double cx = 0.3, cy = -0.2, width = 6, height = 4, speed = 40;
    std::int32_t count = 0, interval = 0, amplify = 0;
    std::int32_t frame = 15;
};

Image rippled(const RippleCase& c, const Image& image)
{
    auto filter = ColorReference::registered<Effect::RippleFilter>();
    filter->centerX.setValueAt(c.cx, 0);
    filter->centerY.setValueAt(c.cy, 0);
    filter->width.setValueAt(c.width, 0);
    filter->height.setValueAt(c.height, 0);
    filter->speed.setValueAt(c.speed, 0);
    filter->rippleCount.value = c.count;
    filter->rippleInterval.value = c.interval;
    filter->amplifyCount.value = c.amplify;
    Timed timed(c.frame);
    return ShaderTest::readBack(*filter->filterVideo(timed.context, ShaderTest::upload(image)));
}

TEST(RippleFilter, MatchesTheReferenceOfTheWaves)
{
    const RippleCase cases[] = {
        {.name = "endless waves, also ahead of the front"},
        {.name = "three waves", .count = 3},
        {.name = "every second wave", .count = 4, .interval = 1},
        {.name = "every third wave, endless", .interval = 2},
        {.name = "growing waves", .count = 5, .amplify = 2},
        {.name = "fading inverted waves", .amplify = -3},
        {.name = "fading, every second", .interval = 1, .amplify = -2},
        {.name = "moved centre, running inward", .cx = 5.3, .cy = 4.1, .speed = -30, .count = 2},
        {.name = "t = 0, endless", .frame = 0},
    };
    const Image image = picture(40, 36);
    for (const RippleCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream arguments;
        // The script takes the time in seconds while the filter is given a frame, hence the
        // division by the scene's 30 frames per second.
        arguments << "ripple " << c.cx << ' ' << c.cy << ' ' << c.width << ' ' << c.height << ' ' << c.speed << ' '
                  << c.count << ' ' << c.interval << ' ' << c.amplify << ' ' << c.frame / 30.0;
        const Image want = TestSupport::imageReference("distort_reference.py", image, arguments.str());
        ShaderTest::expectNear(rippled(c, image), want, "rippled", 4e-3f);
    }
}

TEST(RippleFilter, OneRippleAtTimeZeroAndTheCentreLeaveThePicture)
{
    const Image image = picture(30, 30);
    ShaderTest::expectNear(rippled({.name = "t = 0", .count = 1, .frame = 0}, image), image, "before the front");
    // The centre on a pixel centre: that pixel is copied at every time.
    for (std::int32_t frame : {0, 7, 20}) {
        // The picture is 30 wide, so its middle falls on the border between pixels 14 and 15. An
        // offset of 0.5 puts the centre at 15.5, the middle of pixel 15, where the sampling point
        // does not move; the comparison can therefore be exact.
        const Image got = rippled({.name = "centre", .cx = 0.5, .cy = 0.5, .frame = frame}, image);
        EXPECT_EQ(got.at(15, 15), image.at(15, 15)) << frame;
    }
    // Without a mask at t = 0 the waves cover the picture.
    const Image waves = rippled({.name = "t = 0, endless", .frame = 0}, image);
    int moved = 0;
    for (int i = 0; i < 30 * 30; ++i) {
        moved += waves.pixels[static_cast<std::size_t>(i)] != image.pixels[static_cast<std::size_t>(i)];
    }
    // At least half of the 900 pixels have to differ, which shows that the unchanged picture of
    // the single ripple above comes from its mask and not from waves that are flat at time 0.
    EXPECT_GT(moved, 30 * 30 / 2);
}

struct PolarCase {
    const char* name;
    double center = 0, scale = 100, rotation = 0, swirl = 0;
};

TEST(PolarFilter, MatchesTheReferenceOfTheDisc)
{
    const PolarCase cases[] = {
        {.name = "defaults"},
        {.name = "a hole", .center = 12},
        {.name = "turned backwards", .rotation = -100},
        {.name = "enlarged", .scale = 180, .rotation = 725},
        {.name = "a spiral: wide footprints", .swirl = 0.4},
        {.name = "a spiral the other way with a hole", .center = 5, .swirl = -1.5},
    };
    const Image image = picture(30, 16);
    for (const PolarCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = ColorReference::registered<Effect::PolarFilter>();
        filter->centerWidth.setValueAt(c.center, 0);
        filter->scale.setValueAt(c.scale, 0);
        filter->rotation.setValueAt(c.rotation, 0);
        filter->swirl.setValueAt(c.swirl, 0);
        Render::RenderVideoTargetObject context;
        const Image got = ShaderTest::readBack(*filter->filterVideo(context, ShaderTest::upload(image)));
        std::ostringstream arguments;
        arguments << "polar " << c.center << ' ' << c.scale << ' ' << c.rotation << ' ' << c.swirl;
        const Image want = TestSupport::imageReference("distort_reference.py", image, arguments.str());
        // The disc has a size of its own, unlike the displaced and rippled pictures, so the
        // expected size comes from the script's result instead of the input.
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        ShaderTest::expectNear(got, want, "disc", 4e-3f);
    }
}

TEST(PolarFilter, ADiscOfNinetySixAroundTheObjectsPosition)
{
    // With R = 150 / pi = 47.75 the diameter is 95.49, which rounds up to 96. The centre is set
    // off zero beforehand so that the checks below can see the filter reset it.
    const Image image = picture(100, 50);
    auto filter = ColorReference::registered<Effect::PolarFilter>();
    Render::RenderVideoTargetObject context;
    context.view.centre[0] = 12.0f;
    context.view.centre[1] = -7.0f;
    auto out = filter->filterVideo(context, ShaderTest::upload(image));
    EXPECT_EQ(out->width, 96u) << "R = 150 / pi";
    EXPECT_EQ(out->height, 96u);
    EXPECT_EQ(context.view.centre[0], 0.0f);
    EXPECT_EQ(context.view.centre[1], 0.0f);

    // "中心幅" 50: R = 150 / pi + 50, and the top row lies on the radius c R / (H + c).
    filter->centerWidth.setValueAt(50, 0);
    const Image disc = ShaderTest::readBack(*filter->filterVideo(context, ShaderTest::upload(image)));
    const double r = 150.0 / std::numbers::pi + 50.0;
    // Here c = 50 and H = 50, so R is 97.75 and the hole has a radius of 50 * 97.75 / 100 = 48.87.
    // The image is 196 pixels wide, the ceiling of 195.49.
    const double hole = 50.0 * r / 100.0;
    ASSERT_EQ(disc.width, static_cast<int>(std::ceil(2 * r)));
    int inside = 0;
    for (int y = 0; y < disc.height; ++y) {
        for (int x = 0; x < disc.width; ++x) {
            // Distance of the pixel centre from the disc's centre, which lies at r and not at half
            // the rounded-up image size. A band of one pixel on either side of each edge stays
            // unchecked because edge pixels may be partly covered.
            const double rho = std::hypot(x + 0.5 - r, y + 0.5 - r);
            if (rho < hole - 1.0) {
                ASSERT_EQ(disc.at(x, y)[3], 0.0f) << "the hole at " << x << ',' << y;
            } else if (rho > hole + 1.0 && rho < r - 1.0) {
                // The picture's alpha is at least 0.6, so any texel taken from it alone stays
                // above 0.5.
                ASSERT_GT(disc.at(x, y)[3], 0.5f) << "the ring at " << x << ',' << y;
                ++inside;
            }
        }
    }
    EXPECT_GT(inside, 0);
}

TEST(DistortFilters, InstancesShareTheirClassesShaders)
{
    auto displacementFilter = ColorReference::registered<Effect::DisplacementFilter>();
    auto ripple = ColorReference::registered<Effect::RippleFilter>();
    auto polar = ColorReference::registered<Effect::PolarFilter>();
    // The map's blur is the registered "ぼかし".
    System::Singleton<Effect::EffectService> effects;
    // The count is taken after the three filters and the effect service exist, since starting the
    // service loads the blur's shaders. Whatever the draws below add to it would be a load during
    // drawing.
    const std::uint64_t loaded = Effect::filterShadersLoaded();
    NamedPicture named(wavyMap(4, 4));
    displacementFilter->map.setFilePath(L"*picture");
    displacementFilter->moveX.setValueAt(3, 0);
    for (const std::shared_ptr<Effect::EffectBase>& filter :
         {std::shared_ptr<Effect::EffectBase>(displacementFilter), std::shared_ptr<Effect::EffectBase>(ripple),
          std::shared_ptr<Effect::EffectBase>(polar)}) {
        EXPECT_TRUE(filter->filterVideo(named.context, ShaderTest::upload(ShaderTest::fixture(1, 8, 8))));
    }
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded);
    Effect::DisplacementFilter another;
    // This instance is made directly, so its shaders are loaded by the explicit call, and the
    // count shows how many that takes.
    another.createResource();
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded + 2) << "the move-and-scale and the rotation shaders";
}

}  // namespace

}  // namespace distort_filter_test
