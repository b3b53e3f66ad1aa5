// The scene change: progress, slide offsets, the select list and rows, and every
// transition on 16 x 9 frames against CPU references.
#include "effect/object/SceneChange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "MessageOf.h"
#include "RegistryFixture.h"
#include "core/FileName.h"
#include "core/LogCapture.h"
#include "core/Singleton.h"
#include "effect/filter/BokashiFilter.h"
#include "filter/BlurReference.h"
#include "media/resource/ResourceService.h"
#include "tests/media/ObjectShaderSupport.h"

namespace scene_change_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;
using Effect::SceneChange;
using TestSupport::messageOf;

// The sides differ, so mixing up width and height gives a different picture. The odd height also
// makes strips uneven: 4 strips on 9 rows start at rows 0, 3, 5 and 7.
constexpr int kWidth = 16;
constexpr int kHeight = 9;

TEST(SceneChangeProgress, IsTheTimeOverTheLengthWithOneForShortObjects)
{
    struct Row {
        const char* name;
        double time;
        std::int32_t first;
        std::int32_t last;
        float want;
    };
    // The divisor is last - first, raised to 1 for a single frame, and the result is held between
    // 0 and 1. Frame 45 of 30 to 59 gives 15 / 29; time 10.5 in the one-frame object gives 0.5 /
    // 1.
    const Row rows[] = {
        {"one frame", 10, 10, 10, 0.0f},
        {"one frame, a sub-frame later", 10.5, 10, 10, 0.5f},
        {"two frames, first", 10, 10, 11, 0.0f},
        {"two frames, second", 11, 10, 11, 1.0f},
        {"30 frames, first", 30, 30, 59, 0.0f},
        {"30 frames, middle", 45, 30, 59, 15.0f / 29.0f},
        {"30 frames, last", 59, 30, 59, 1.0f},
        {"before the object", 29, 30, 59, 0.0f},
        {"after the object", 70, 30, 59, 1.0f},
    };
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(SceneChange::progressOf(row.time, row.first, row.last), row.want) << row.name;
    }
}

TEST(SceneChangeSlide, OffsetIsTheShortestMoveOutOfTheFrame)
{
    struct Row {
        std::int32_t width;
        std::int32_t height;
        std::int32_t angle;
        std::int32_t x;
        std::int32_t y;
    };
    // The direction is (cos, sin) of the angle, stretched until the picture has left across the
    // nearer edge. At 45 degrees on 1920 x 1080 the height is reached first, which gives 1080 on
    // both axes; at 135 degrees x turns negative. The offsets are in source coordinates, as
    // shifted() uses them: a positive x moves the picture to the left.
    const Row rows[] = {
        {1920, 1080, 0, 1920, 0},     {1920, 1080, 45, 1080, 1080},  {1920, 1080, 90, 0, 1080},
        {1920, 1080, 135, -1080, 1080}, {1920, 1080, 180, -1920, 0}, {1920, 1080, 270, 0, -1080},
        {720, 1280, 0, 720, 0},       {720, 1280, 45, 720, 720},     {720, 1280, 90, 0, 1280},
        {720, 1280, 135, -720, 720},  {720, 1280, 180, -720, 0},     {720, 1280, 270, 0, -1280},
    };
    for (const Row& row : rows) {
        const auto offset = SceneChange::slideOffset(row.width, row.height, row.angle, 1.0f);
        EXPECT_EQ(offset[0], row.x) << row.width << "x" << row.height << " at " << row.angle;
        EXPECT_EQ(offset[1], row.y) << row.width << "x" << row.height << " at " << row.angle;
    }
    // The offset grows in proportion to the progress: 1080 * 0.5 = 540.
    const auto half = SceneChange::slideOffset(1920, 1080, 90, 0.5f);
    EXPECT_EQ(half[0], 0);
    EXPECT_EQ(half[1], 540);
}

// The scene changes' list holds the 13 built-ins, then the transition list as it stood
// when the first scene change was made.
TEST(SceneChangeList, BuiltInsThenTheTransitionListOfTheFirstConstruction)
{
    // The process id keeps test processes that run side by side out of each other's folder.
    const auto root = std::filesystem::path(std::getenv("QV_TEST_TMP") ? std::getenv("QV_TEST_TMP") : "/tmp")
                      / ("scene_change_list_" + std::to_string(::getpid()));
    System::FileName::resetVariableList(root.wstring());
    System::FileName::initializeVariableList();
    const std::filesystem::path folder = System::FileName::expandedPath(L"%Transition%");
    for (const char* name : {"a.png", "b.png"}) {
        // Empty files are enough, because the test compares list names and draws none of these
        // images.
        std::ofstream(folder / name) << "";
    }
    std::array<Resource::PathData, 8> outlines;
    Resource::TransitionList transitions;
    transitions.fill(outlines);
    // Taking off a.png and b.png leaves the number of wipes the list brings along, so the checks
    // below do not depend on that number.
    const std::size_t builtInWipes = transitions.items.size() - 2;

    // The order of these four steps is the test. The list is fixed by the first construction; if
    // the second one built it again, "c" would turn up after "b" and the count at the end would be
    // 1. For the same reason no other scene change may have been made earlier in the process.
    SceneChange first;
    std::ofstream(folder / "c.png") << "";
    transitions.fill(outlines);
    SceneChange second;

    const std::vector<const wchar_t*> builtIns = {L"クロスフェード", L"暗転", L"ホワイトアウト", L"スライス",
                                                  L"ランダムライン", L"スライド", L"押し出し", L"スワップ",
                                                  L"縮小回転", L"回転", L"キューブ回転", L"放射ブラー", L"ぼかし"};
    const auto& names = SceneChange::getTransitionList()->getNames();
    ASSERT_EQ(names.size(), builtIns.size() + builtInWipes + 2);
    for (std::size_t i = 0; i < builtIns.size(); ++i) {
        EXPECT_EQ(std::wstring(names.at(static_cast<std::int32_t>(i))), builtIns[i]);
    }
    // The list has three stretches: the 13 built-ins at 0 to 12, the wipes from 13, then the
    // images in the order a, b.
    const auto firstImage = static_cast<std::int32_t>(builtIns.size() + builtInWipes);
    EXPECT_EQ(std::wstring(names.at(13)), L"ワイプ(円)");
    EXPECT_EQ(std::wstring(names.at(firstImage)), L"a");
    EXPECT_EQ(std::wstring(names.at(firstImage + 1)), L"b");
    EXPECT_EQ(names.count(firstImage + 2), 0u) << "an image added later does not appear";
    std::filesystem::remove_all(root);
    System::FileName::resetVariableList();
}

TEST(SceneChangeRows, FollowTheChosenTransition)
{
    struct Row {
        std::int32_t value;
        bool reverse, angle, divisions, vertical, keepAspect;
    };
    // The values are list indices: 0 crossfade, 3 slice, 4 random line, 5 slide, 8 shrink and
    // spin. 13 and 20 stand for the wipes, where the aspect row appears.
    const Row rows[] = {
        {0, false, false, false, false, false}, {3, true, false, true, true, false},
        {4, false, false, true, true, false},   {5, true, true, false, false, false},
        {8, true, false, false, false, false},   {13, true, false, false, false, true},
        {20, true, false, false, false, true},
    };
    for (const Row& row : rows) {
        // A new effect for each row of the table, so that no visibility carries over from the
        // previous value.
        SceneChange effect;
        effect.type.value = row.value;
        effect.updateItemVisibility();
        EXPECT_EQ(effect.reverse.hasRow, row.reverse) << row.value;
        // The items report their row in two ways: reverse, vertical and keepAspect through the
        // flag hasRow, angle, divisions and blur through createsRow, where 0 means no row.
        EXPECT_EQ(effect.angle.createsRow != 0, row.angle) << row.value;
        EXPECT_EQ(effect.divisions.createsRow != 0, row.divisions) << row.value;
        EXPECT_EQ(effect.vertical.hasRow, row.vertical) << row.value;
        EXPECT_EQ(effect.keepAspect.hasRow, row.keepAspect) << row.value;
        EXPECT_EQ(effect.blur.createsRow, 0) << row.value << ": the blur row is never shown";
    }
}

// Transitions on the GPU: the earlier picture B and the frame F of 16 x 9 with varied texels.
class SceneChangeRuns {
protected:
    // Both fixtures call this from SetUp. It has to run before run() or paramsOf(), which hand the
    // resource made here to the transition.
    void prepare()
    {
        ShaderTest::shared();
        effect.createResource();
    }

    struct Way {
        float progress;
        bool reverse;
        bool vertical;
    };

    // The frame after the transition of value over B and F.
    Image run(std::int32_t value, const Way& way, std::int32_t divisions = 5, std::int32_t angle = 0)
    {
        // The frame starts out holding F and the transition draws into it, so whatever a
        // transition leaves alone reads back as F. Both pictures are uploaded anew on each call,
        // which keeps one run from affecting the next.
        auto frame = ObjectTest::frame(now);
        auto before = ShaderTest::upload(earlier);
        SceneChange::runTransition(value, paramsOf(*frame, *before, way, divisions, angle));
        return ObjectTest::readBack(*frame);
    }

    // The parameters point at the effect, its shaders and the two buffers without owning them, so
    // these must outlive the transition call. Blur 0 and keepAspect true are fixed here; the wipe
    // test passes the same values when it makes its mask.
    SceneChange::SceneChangeParams paramsOf(Media::RenderBuffer& frame, Media::ResourceBuffer& before, const Way& way,
                                            std::int32_t divisions = 5, std::int32_t angle = 0)
    {
        SceneChange::SceneChangeParams params;
        params.effect = &effect;
        params.shaders = effect.resource().get();
        params.before = &before;
        params.frame = &frame;
        params.progress = way.progress;
        params.angle = angle;
        params.divisions = divisions;
        params.blur = 0;
        params.reverse = way.reverse;
        params.vertical = way.vertical;
        params.keepAspect = true;
        return params;
    }

    static std::string nameOf(const std::string& transition, const Way& way)
    {
        return transition + " at " + std::to_string(way.progress) + (way.reverse ? " reversed" : "")
               + (way.vertical ? " vertical" : "");
    }

    static Image each(const std::function<Pixel(int, int)>& texel)
    {
        return ShaderTest::made(kWidth, kHeight, texel);
    }

    // Every progress both ways and both directions.
    static std::vector<Way> ways()
    {
        // Gives 4 * 2 * 2 = 16 ways. The progress values are exact in binary, so products such as
        // 16 * 0.25 = 4 carry no rounding error into the references.
        std::vector<Way> all;
        for (float p : {0.0f, 0.25f, 0.5f, 1.0f}) {
            for (bool reverse : {false, true}) {
                for (bool vertical : {false, true}) {
                    all.push_back({p, reverse, vertical});
                }
            }
        }
        return all;
    }

    SceneChange effect;
    Image earlier = ShaderTest::fixture(3, kWidth, kHeight);
    Image now = ShaderTest::fixture(11, kWidth, kHeight);
};

class SceneChangeDraw : public ::testing::Test, public SceneChangeRuns {
protected:
    void SetUp() override { prepare(); }
};

// Without the registered blur filters the transitions that borrow their routines end the frame.
TEST_F(SceneChangeDraw, BlursWithoutTheirDefaultEffectsRaise)
{
    // These two transitions fetch a registered filter, and this fixture starts no effect service.
    // The capture value = value makes a copy, because a C++17 lambda cannot capture a structured
    // binding directly.
    for (const auto& [value, className] : {std::pair{11, "Effect::BlurFilter"}, std::pair{12, "Effect::BokashiFilter"}}) {
        EXPECT_EQ(messageOf([&, value = value] { run(value, {0.5f, false, false}); }),
                  "default effect not found\n\n[Note]\n" + std::string(className)
                      + "\n\n[Place]\nEffect::EffectService::getDefaultEffect()");
    }
}

// With the registry: "ぼかし" blurs the earlier picture, then the frame, by the registered
// prototype's routine at 400 half-way and not at all at the ends.
class SceneChangeBlur : public RegistryFixture, public SceneChangeRuns {
protected:
    void SetUp() override
    {
        // The base comes first: it makes the folder and sets the variables that must be in place
        // when start() constructs the services.
        RegistryFixture::SetUp();
        prepare();
        registry = &start();
    }

    // Belongs to the service holder of RegistryFixture, so it must not be used after stop().
    Effect::EffectService* registry = nullptr;
};

TEST_F(SceneChangeBlur, BlurPeaksHalfWay)
{
    // The reference is made with the same prototype that the transition borrows. The test
    // therefore checks the size, the choice of picture and the timing, not the arithmetic of the
    // blur.
    auto& prototype = registry->getDefaultEffect<Effect::BokashiFilter>(L"ぼかし");
    struct Row {
        float progress;
        std::int32_t size;
        bool earlierPicture;
    };
    // The size rises to 400 at 0.5 and falls back to 0, in a straight line: 0.25 gives 400 * 0.5 =
    // 200. The picture changes at 0.5 itself, so the strongest blur already shows F.
    for (const Row& row : {Row{0.0f, 0, true}, Row{0.25f, 200, true}, Row{0.5f, 400, false}, Row{1.0f, 0, false}}) {
        const Image& source = row.earlierPicture ? earlier : now;
        auto blurred = prototype.blur(ShaderTest::upload(source), row.size, 0.0f, 2);
        ASSERT_TRUE(blurred);
        const Image want = ObjectTest::readBack(*blurred);
        ShaderTest::expectNear(run(12, {row.progress, false, false}), want,
                               "blur at " + std::to_string(row.progress));
        // Ties the reference to the plain picture, so the ends are known to show B and F unblurred
        // and not merely to agree with the filter.
        if (row.size == 0) {
            ShaderTest::expectNear(want, source, "size 0 keeps the picture");
        }
    }
}

// "放射ブラー": the earlier picture, then the frame, blurred toward the centre at their size, 80 % half-way.
TEST_F(SceneChangeBlur, RadialBlurPeaksHalfWay)
{
    struct Row {
        float progress;
        double range;
        bool earlierPicture;
    };
    // The range follows the same triangle as the blur size, with a peak of 80: 0.25 and 0.75 both
    // give 40, the first on B and the second on F.
    for (const Row& row : {Row{0.0f, 0, true}, Row{0.25f, 40, true}, Row{0.5f, 80, false}, Row{0.75f, 40, false},
                           Row{1.0f, 0, false}}) {
        const Image& source = row.earlierPicture ? earlier : now;
        std::vector<double> printed;
        // The expected picture is computed by a Python script instead of the filter, so this
        // comparison covers the blur's arithmetic as well as its range over time.
        const Image want = TestSupport::imageReference("line_blur_reference.py", source,
                                                       "radial " + std::to_string(row.range) + " 0 0 1", &printed);
        ShaderTest::expectNear(run(11, {row.progress, false, false}), want,
                               "radial blur at " + std::to_string(row.progress), 3e-3f);
        if (row.range == 0) {
            ShaderTest::expectNear(want, source, "range 0 keeps the picture");
        }
    }
}

TEST_F(SceneChangeDraw, CrossfadeAndFadesThroughBlackAndWhite)
{
    const Pixel black{0, 0, 0, 1};
    const Pixel white{1, 1, 1, 1};
    // The expected pictures use nothing but the progress. Going through ways() thus also checks
    // that reverse and vertical have no effect on these three transitions.
    for (const Way& way : ways()) {
        const float p = way.progress;
        ShaderTest::expectNear(run(0, way), each([&](int x, int y) {
                                   return ShaderTest::mix(earlier.at(x, y), now.at(x, y), p);
                               }),
                               nameOf("crossfade", way));
        for (const auto& [value, colour] : {std::pair{1, black}, std::pair{2, white}}) {
            // Each half of the time is one full fade. At 0.25 f is 0.5, an even mix of B and the
            // colour; at 0.5 f is 1, which takes the second branch with weight 0 and shows the
            // pure colour; at 1 f is 2 and F shows alone.
            const float f = p * 2.0f;
            const Image want = each([&](int x, int y) {
                return f < 1.0f ? ShaderTest::mix(earlier.at(x, y), colour, f)
                                : ShaderTest::mix(colour, now.at(x, y), f - 1.0f);
            });
            ShaderTest::expectNear(run(value, way), want, nameOf(value == 1 ? "black" : "white", way));
        }
    }
}

// What the slice shader shows at a pixel: the source texel, or nothing outside the picture.
bool sliceSource(int px, int py, int offsetX, int offsetY, unsigned divide, int& sx, int& sy)
{
    // Rows are cut into strips and the strip number decides the sign: even strips read at px -
    // offsetX, so they move right, and odd ones read at px + offsetX. With an offset of 4 and 4
    // strips, pixel (5, 0) reads column 1 and pixel (5, 3) reads column 9.
    const unsigned qy = static_cast<unsigned>(py) * divide / kHeight;
    sx = px + offsetX * ((qy & 1u) != 0 ? 1 : -1);
    // This check must come before the column strip is worked out, because a negative sx would
    // become a huge unsigned number. On this return sy is not set, and the caller does not read
    // it.
    if (sx < 0 || sx >= kWidth) {
        return false;
    }
    // The column strip is taken from the shifted sx, not from px.
    const unsigned qx = static_cast<unsigned>(sx) * divide / kWidth;
    sy = py + offsetY * ((qx & 1u) != 0 ? 1 : -1);
    return sy >= 0 && sy < kHeight;
}

TEST_F(SceneChangeDraw, SliceSlidesAlternateStripsApart)
{
    for (const std::int32_t divisions : {3, 1000}) {
        for (const Way& way : ways()) {
            // Reverse runs the same movement backwards with the pictures exchanged: F slides
            // together over B while x falls from 1 to 0. At progress 0.25 x is 0.75 and the shift
            // is 12 pixels.
            const float x = way.reverse ? 1.0f - way.progress : way.progress;
            // The shift is measured in widths for the vertical direction too: at 0.5 it is 8 of
            // the 9 rows, and at 1 it is 16, which leaves nothing of the moving picture. The cast
            // drops fractions.
            const int shift = static_cast<int>(static_cast<float>(kWidth) * x);
            // 1000 strips on 9 rows are at most 4.
            const unsigned n = static_cast<unsigned>(std::min(divisions, kHeight / 2));
            const Image& moving = way.reverse ? now : earlier;
            const Image& under = way.reverse ? earlier : now;
            const Image want = each([&](int px, int py) {
                int sx = 0;
                int sy = 0;
                const bool inside = way.vertical ? sliceSource(px, py, 0, shift, n, sx, sy)
                                                 : sliceSource(px, py, shift, 0, n, sx, sy);
                return inside ? moving.at(sx, sy) : under.at(px, py);
            });
            ShaderTest::expectNear(run(3, way, divisions), want,
                                   nameOf("slice", way) + " of " + std::to_string(divisions));
        }
    }
}

TEST_F(SceneChangeDraw, RandomLineUncoversStripsWhoseValueFallsBelowTheProgress)
{
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    ASSERT_NE(resources, nullptr);
    // The strip values are read from the texture the transition uses, so the reference follows
    // whatever order the service gave them.
    const Image random = ObjectTest::readBack(*resources->shuffledRampTexture.get());
    ASSERT_GE(random.width, 256);
    for (float p : {0.0f, 0.25f, 0.5f, 1.0f}) {
        for (bool vertical : {false, true}) {
            const Way way{p, false, vertical};
            // The requested 1000 divisions come down to 9 / 2 = 4, as for the slice. The limit is
            // taken from the height even when the strips are columns.
            const unsigned d = 4;
            const Image want = each([&](int px, int py) {
                const unsigned k = vertical ? static_cast<unsigned>(px) * d / kWidth
                                            : static_cast<unsigned>(py) * d / kHeight;
                // Strip values lie in rows of 256 texels, which is why the width is asserted
                // above. The 4 strips here use texels 0 to 3 of the first row.
                const float r = random.at(static_cast<int>(k % 256), static_cast<int>(k / 256))[0];
                // The comparison is strict: at progress 0 no strip shows F, not even one whose
                // value is 0.
                return r < p ? now.at(px, py) : earlier.at(px, py);
            });
            ShaderTest::expectNear(run(4, way, 1000), want, nameOf("random line", way));
        }
    }
}

// Pixel p of the target shows the source at p + offset; outside it the base stays.
Image shifted(const Image& source, const Image& base, int ox, int oy)
{
    // A positive offset moves the picture left or up. With ox = 4 column 0 shows source column 4,
    // and columns 12 to 15 keep the base.
    return ShaderTest::made(kWidth, kHeight, [&](int x, int y) {
        const int sx = x + ox;
        const int sy = y + oy;
        const bool inside = sx >= 0 && sy >= 0 && sx < kWidth && sy < kHeight;
        return inside ? source.at(sx, sy) : base.at(x, y);
    });
}

TEST_F(SceneChangeDraw, SlideMovesThePictureOutAlongTheAngle)
{
    // 200 degrees makes both offsets negative and is no multiple of 45, so it also covers unequal,
    // rounded steps.
    for (const std::int32_t angle : {0, 45, 90, 200}) {
        for (const Way& way : ways()) {
            const float x = way.reverse ? 1.0f - way.progress : way.progress;
            // The offset comes from the function under test in SceneChangeSlide; here it is the
            // drawing and the roles of the two pictures that are checked.
            const auto offset = SceneChange::slideOffset(kWidth, kHeight, angle, x);
            const Image want = way.reverse ? shifted(now, earlier, offset[0], offset[1])
                                           : shifted(earlier, now, offset[0], offset[1]);
            ShaderTest::expectNear(run(5, way, 5, angle), want, nameOf("slide", way) + " " + std::to_string(angle));
        }
    }
}

TEST_F(SceneChangeDraw, PushMovesBothPicturesTogether)
{
    for (const Way& way : ways()) {
        // The offset B has reached at progress 1, one whole picture; F runs one picture length
        // behind it. Horizontally at 0.25 B is read at +4 and F at -12, so B fills columns 0 to 11
        // and F columns 12 to 15. The sign differs in the vertical case, where both move down
        // unless reversed.
        float v[2] = {way.vertical ? 0.0f : float(kWidth), way.vertical ? -float(kHeight) : 0.0f};
        if (way.reverse) {
            v[0] = -v[0];
            v[1] = -v[1];
        }
        const float p = way.progress;
        // Starting from a blank picture matters where the two do not meet. Vertically at 0.5 the
        // offsets are -4.5 and 4.5, and lround takes halves away from zero to -5 and 5: F covers
        // rows 0 to 3, B rows 5 to 8, and row 4 stays blank.
        const Image cleared = ShaderTest::blank(kWidth, kHeight);
        const Image first = shifted(earlier, cleared, static_cast<int>(std::lround(v[0] * p)),
                                    static_cast<int>(std::lround(v[1] * p)));
        const Image want = shifted(now, first, static_cast<int>(std::lround(v[0] * (p - 1.0f))),
                                   static_cast<int>(std::lround(v[1] * (p - 1.0f))));
        ShaderTest::expectNear(run(6, way), want, nameOf("push", way));
    }
}

// At the ends the turning transitions show one picture 1:1: the swap and the cube B at 0
// and F at 1, the flip B at 0 and F turned all the way round at 1; the shrink and spin draws
// B over F at 0 and nothing at 1 (reversed F over B at 1 and nothing at 0).
TEST_F(SceneChangeDraw, TurningTransitionsShowOnePictureAtTheEnds)
{
    // Adds the covering picture unscaled and the one below it times 1 - alpha, which is "over"
    // blending for colours already multiplied by their alpha.
    const auto plus = [](const Pixel& a, const Pixel& b) {
        return Pixel{a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
    };
    const Image overNow = ShaderTest::made(kWidth, kHeight, [&](int x, int y) {
        return plus(earlier.at(x, y), ShaderTest::scale(now.at(x, y), 1.0f - earlier.at(x, y)[3]));
    });
    const Image overEarlier = ShaderTest::made(kWidth, kHeight, [&](int x, int y) {
        return plus(now.at(x, y), ShaderTest::scale(earlier.at(x, y), 1.0f - now.at(x, y)[3]));
    });
    for (bool reverse : {false, true}) {
        for (bool vertical : {false, true}) {
            for (float p : {0.0f, 1.0f}) {
                const Way way{p, reverse, vertical};
                const Image& ends = p == 0.0f ? earlier : now;
                ShaderTest::expectNear(run(7, way), ends, nameOf("swap", way));
                ShaderTest::expectNear(run(9, way), ends, nameOf("flip", way));
                ShaderTest::expectNear(run(10, way), ends, nameOf("cube", way));
                const bool shown = reverse ? p == 1.0f : p == 0.0f;
                // When the moving picture is gone, the frame keeps the still one: F at progress 1
                // forward, B at progress 0 reversed.
                const Image& spun = shown ? (reverse ? overEarlier : overNow) : (reverse ? earlier : now);
                ShaderTest::expectNear(run(8, way), spun, nameOf("shrink and spin", way));
            }
        }
    }
}

// Half-way the flip stands edge-on and shows nothing.
TEST_F(SceneChangeDraw, FlipHalfWayIsEdgeOn)
{
    for (bool vertical : {false, true}) {
        const Way way{0.5f, false, vertical};
        // The blank result also shows that the flip clears the frame first; otherwise F, which the
        // frame starts with, would remain.
        ShaderTest::expectNear(run(9, way), ShaderTest::blank(kWidth, kHeight), nameOf("flip", way));
    }
}

// Between the ends the turning transitions are the object draws of the views the transitions
// give, in their order, over the frame they start from.
TEST_F(SceneChangeDraw, TurningTransitionsDrawTheirViewsInOrder)
{
    using View = Render::RenderVideoTargetObjectView;
    struct Draw {
        bool earlierPicture;
        View view;
    };
    // Builds the expected picture with the effect's own drawTransition. What is tested is
    // therefore the views, their order, the blending flag and the starting frame, not how a single
    // view is drawn. B and F are separate uploads, so no draw reads from the frame it writes to.
    const auto composed = [&](const Image& start, const std::vector<Draw>& draws, bool blend) {
        auto frame = ObjectTest::frame(start);
        auto before = ShaderTest::upload(earlier);
        auto current = ShaderTest::upload(now);
        for (const Draw& d : draws) {
            effect.drawTransition(d.view, *frame, d.earlierPicture ? *before : *current, blend);
        }
        return ObjectTest::readBack(*frame);
    };
    const Image cleared = ShaderTest::blank(kWidth, kHeight);
    const float radian = 0.017453292f;
    for (float p : {0.25f, 0.5f, 0.75f}) {
        for (bool reverse : {false, true}) {
            for (bool vertical : {false, true}) {
                const Way way{p, reverse, vertical};
                // Swap: B recedes while F comes forward, on opposite sides.
                const float s = std::sin(p * 180.0f * radian);
                // Half a turn over the whole transition. At 0.25 sine and cosine are both about
                // 0.707: the pictures stand about 3.7 pixels to either side horizontally, B at
                // depth 150 and F at 874. At 0.75 the depths are exchanged.
                const float c = std::cos(p * 180.0f * radian);
                const float shift = (reverse ? s : -s) * (vertical ? kHeight : kWidth) * 0.33f;
                View b;
                View f;
                // The vertical axis takes the opposite sign of the horizontal one, for both
                // pictures.
                b.position[vertical ? 1 : 0] = vertical ? -shift : shift;
                f.position[vertical ? 1 : 0] = vertical ? shift : -shift;
                b.position[2] = (1.0f - c) * 512.0f;
                f.position[2] = (c + 1.0f) * 512.0f;
                // The farther picture is drawn first so that the nearer one covers it. At 0.5 both
                // have depth 512, and F is drawn last.
                const std::vector<Draw> swapOrder =
                    p < 0.5f ? std::vector<Draw>{{false, f}, {true, b}} : std::vector<Draw>{{true, b}, {false, f}};
                ShaderTest::expectNear(run(7, way), composed(cleared, swapOrder, false), nameOf("swap", way));
                // Flip: B turns away, then F turns in.
                View flipped;
                const float angle = reverse ? -p * 180.0f : p * 180.0f;
                // The extra 180 degrees let F end unmirrored. At 0.75 the angle is 135 + 180 =
                // 315, and at 1 it is a full 360; reversed, the same points give 45 and 0.
                // Vertical turns about axis 0, horizontal about axis 1.
                flipped.rotation[vertical ? 0 : 1] = p < 0.5f ? angle : angle + 180.0f;
                ShaderTest::expectNear(run(9, way), composed(cleared, {{p < 0.5f, flipped}}, true), nameOf("flip", way));
                // Cube: two faces of edge e about the cube's centre, the nearer one last.
                const float e = vertical ? kHeight : kWidth;
                const float m = reverse ? -90.0f : 90.0f;
                View face;
                // Position and centre share the half edge, so a face turns about the middle of the
                // cube and not about itself.
                face.position[2] = e * 0.5f;
                face.centre[2] = e * 0.5f;
                View earlierFace = face;
                View nowFace = face;
                // The two faces stay 90 degrees apart: at 0.25 B stands at 22.5 and F at -67.5
                // degrees.
                earlierFace.rotation[vertical ? 0 : 1] = p * m;
                nowFace.rotation[vertical ? 0 : 1] = (p - 1.0f) * m;
                const std::vector<Draw> cubeOrder = p < 0.5f ? std::vector<Draw>{{false, nowFace}, {true, earlierFace}}
                                                             : std::vector<Draw>{{true, earlierFace}, {false, nowFace}};
                ShaderTest::expectNear(run(10, way), composed(cleared, cubeOrder, true), nameOf("cube", way));
                // Shrink and spin: the moving picture goes away, turning and fading.
                const float x = reverse ? 1.0f - p : p;
                View spun;
                // Depth and fading go with the square of x, the turn with x itself. At 0.25 that
                // is depth 512, 90 degrees and alpha 0.9375; reversed at 0.25 x is 0.75, which
                // gives depth 4608, 270 degrees and alpha 0.4375.
                spun.position[2] = x * x * 8192.0f;
                spun.rotation[2] = x * 360.0f;
                spun.alpha = 1.0f - x * x;
                ShaderTest::expectNear(run(8, way), composed(reverse ? earlier : now, {{!reverse, spun}}, true),
                                       nameOf("shrink and spin", way));
            }
        }
    }
}

// Copies and clears are no draws: each transition draws as often as it places a picture.
TEST_F(SceneChangeDraw, EachTransitionDrawsOncePerPicture)
{
    struct Row {
        std::int32_t value;
        std::uint64_t draws;
    };
    // Push, swap and cube place both pictures and need two draws. The flip needs one, since it
    // shows one side at a time.
    const Row rows[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 1}, {9, 1}, {10, 2}};
    const auto& counters = Media::Direct3DService::Get().context->counters();
    for (const Row& row : rows) {
        for (bool reverse : {false, true}) {
            const Way way{0.25f, reverse, false};
            auto frame = ObjectTest::frame(now);
            auto before = ShaderTest::upload(earlier);
            // Copied after the frame and the upload are made, so that setting them up is not
            // counted. counters is a reference and moves on during the transition.
            const std::uint64_t draws = counters.draws;
            SceneChange::runTransition(row.value, paramsOf(*frame, *before, way));
            EXPECT_EQ(counters.draws - draws, row.draws) << nameOf("transition " + std::to_string(row.value), way);
        }
    }
}

TEST_F(SceneChangeDraw, WipeRevealsThroughTheMaskWithStatesFiveAndSix)
{
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    ASSERT_NE(resources, nullptr);
    ASSERT_FALSE(resources->transitions.items.empty());
    for (float p : {0.25f, 0.5f}) {
        for (bool reverse : {false, true}) {
            const Way way{p, reverse, false};
            // Reversed, the mask is made for the remaining time: progress 0.25 uses the mask of
            // 0.75.
            auto mask = resources->transitions.items[0].createMask(kWidth, kHeight, reverse ? 1.0f - p : p, 0, true);
            ASSERT_TRUE(mask);
            const Image m = ObjectTest::readBack(*mask);
            const Image want = each([&](int x, int y) {
                const float a = m.at(x, y)[3];
                // Forward, the mask's alpha is the share of F. Reversed, it is the share of B, so
                // the revealed area shrinks: where a is 1, B is still whole.
                return ShaderTest::mix(earlier.at(x, y), now.at(x, y), reverse ? 1.0f - a : a);
            });
            ShaderTest::expectNear(run(13, way), want, nameOf("circle wipe", way));
        }
    }
    // Capturing starts after the wipes above, so the snapshot holds just what the next run logs.
    LogCapture log;
    // The wipes occupy 13 to 12 + size, so this is the first index past them. run() starts the
    // frame with F, which is why an untouched frame equals now.
    const Image untouched = run(13 + static_cast<std::int32_t>(resources->transitions.items.size()), {0.5f, false, false});
    ShaderTest::expectNear(untouched, now, "an index past the list draws nothing");
    ASSERT_EQ(log.snapshot().size(), 1u);
    EXPECT_EQ(log.snapshot()[0].text("|"), "WARN|Effect::SceneChange::wipe|no scene change mask");
}

}  // namespace

}  // namespace scene_change_test
