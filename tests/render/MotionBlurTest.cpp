// "モーションブラー" on a real video worker: its sub-renders, the trail it keeps in the VRAM
// cache and what the chain's output receives, against blends computed here.
#include "effect/filter/MotionBlurFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RenderWorkerFixture.h"
#include "VideoSectionFakes.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/object/FilterObject.h"
#include "effect/object/MovieLoad.h"
#include "media/ImageBuffer.h"
#include "media/VertexListQuad.h"
#include "platform/gpu/ContextScope.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderVideoWorker.h"
#include "render/SubFramePictures.h"
#include "render/VramCache.h"

namespace {

using Render::RenderTaskType;
using RenderTest::Gate;
using ShaderTest::Image;
using ShaderTest::Pixel;

constexpr int kTrailWidth = 64;
constexpr int kTrailHeight = 48;
constexpr int kSquareSide = 4;

struct MotionSeen {
    std::int32_t layer;
    double time;
    bool sub;
    bool operator==(const MotionSeen&) const = default;
};

// An input that gives the picture of its time and notes when it was asked.
class TimedInput : public SectionTest::FakeEffect {
public:
    TimedInput(SectionTest::SlotLog& log, std::function<Image(double)> picture)
        : FakeEffect(log, L"テスト入力", Effect::EffectKind::Input), picture(std::move(picture))
    {
    }
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override
    {
        {
            std::lock_guard lock(mutex);
            seen.push_back({context.layer, context.time, context.targetObjectRender});
        }
        if (triangles) {
            context.vertexList = triangles;
        }
        return ShaderTest::upload(picture(context.time));
    }
    std::vector<MotionSeen> taken()
    {
        std::lock_guard lock(mutex);
        return std::exchange(seen, {});
    }

    std::function<Image(double)> picture;
    // The object's own triangles, drawn instead of the picture's rectangle.
    std::shared_ptr<Media::VertexList> triangles;
    std::mutex mutex;
    std::vector<MotionSeen> seen;
};

// Halves the picture it is given in place and passes the same buffer on: given one picture
// twice, it halves it twice.
class HalvingFilter : public SectionTest::FakeEffect {
public:
    explicit HalvingFilter(SectionTest::SlotLog& log) : FakeEffect(log, L"テストフィルタ", Effect::EffectKind::Filter)
    {
    }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject&,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        Image picture = ShaderTest::readBack(*image);
        for (Pixel& p : picture.pixels) {
            p = ShaderTest::scale(p, 0.5f);
        }
        const auto halved = ShaderTest::upload(picture);
        auto& d3d = Media::Direct3DService::Get();
        Platform::Gpu::ContextScope scope(*d3d.device);
        d3d.context->copyResource(image->texture, halved->texture);
        return std::move(image);
    }
};

// An output that places the object kStep pixels right of the middle per frame after frame 10,
// and keeps what it was given to draw.
class MovingOutput : public SectionTest::FakeEffect {
public:
    static constexpr float kStep = 4.0f;
    explicit MovingOutput(SectionTest::SlotLog& log) : FakeEffect(log, L"テスト出力", Effect::EffectKind::Output)
    {
        onOutput = [this](Render::RenderVideoTargetObject& context, Media::RenderBuffer&,
                          Media::ResourceBuffer& image) {
            got = ShaderTest::readBack(image);
            oneToOne = context.pixelExact && context.placementChanged && context.view.position[0] == 0.0f;
        };
    }
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override
    {
        Render::RenderVideoTargetObjectView view = FakeEffect::getOutputView(context);
        view.position[0] += kStep * static_cast<float>(context.time - 10.0) + shift[0];
        view.position[1] += shift[1];
        return view;
    }

    // Pixels right and down, on top of the move.
    std::array<float, 2> shift{0.0f, 0.0f};
    std::optional<Image> got;
    bool oneToOne = false;
};

const Pixel kSquareColour{0.2f, 0.6f, 0.4f, 1.0f};

Image squarePicture(double)
{
    return ShaderTest::blank(kSquareSide, kSquareSide, kSquareColour);
}

// The square drawn 1:1 into the transparent frame at time t.
Image placedSquare(double t, const Pixel& colour = kSquareColour)
{
    const int left = (kTrailWidth - kSquareSide) / 2 + static_cast<int>(MovingOutput::kStep * (t - 10.0));
    const int top = (kTrailHeight - kSquareSide) / 2;
    return ShaderTest::made(kTrailWidth, kTrailHeight, [=](int x, int y) {
        const bool inside = x >= left && x < left + kSquareSide && y >= top && y < top + kSquareSide;
        return inside ? colour : Pixel{0, 0, 0, 0};
    });
}

// trail = picture x (1 - f) + trail x f, texel by texel.
Image trailBlend(const Image& trail, const Image& picture, float f)
{
    return ShaderTest::made(kTrailWidth, kTrailHeight, [&](int x, int y) {
        return ShaderTest::mix(picture.at(x, y), trail.at(x, y), f);
    });
}

// The opaque picture "over" the trail.
Image drawnOver(const Image& trail, const Image& picture)
{
    return ShaderTest::made(kTrailWidth, kTrailHeight,
                            [&](int x, int y) { return picture.at(x, y)[3] > 0.0f ? picture.at(x, y) : trail.at(x, y); });
}

class MotionBlurTest : public RenderTest::ServicesTest {
public:
    MotionBlurTest()
    {
        scene().width = kTrailWidth;
        scene().height = kTrailHeight;
        scene().background = {0.0f, 0.0f, 0.0f, 0.0f};
        ShaderTest::shared();
        auto& make = System::coreHooks();
        make.makeImageCache = [] { return std::make_shared<::Cache::ImageCache>(); };
        make.makeVramCache = [](::Cache::ImageCache& image) { return std::make_shared<::Cache::VramCache>(image); };
        caches.emplace();
        System::Singleton<::Cache::CacheService>::getInstance()->getVramCache()->setCacheSize(64);
        pictures.scene = edit().getCurrentScene();
    }
    ~MotionBlurTest() override
    {
        video.stop();
        caches.reset();
        System::coreHooks().makeImageCache = nullptr;
        System::coreHooks().makeVramCache = nullptr;
    }

    // The moving square with the blur on layer 0 over frames first..last.
    std::shared_ptr<Edit::Object> addMoving(std::int32_t first = 0, std::int32_t last = 100)
    {
        input = std::make_shared<TimedInput>(slots, squarePicture);
        output = std::make_shared<MovingOutput>(slots);
        auto object = pictures.add(0, {input, output}, first, last);
        object->effects.list.push_back(blur);
        return object;
    }

    void render(std::int32_t frame, RenderTaskType type = RenderTaskType::Single)
    {
        Gate done;
        video.requestRenderingFrame(type, scene().id, frame,
                                    [&](std::int32_t, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                        if (onFrame) {
                                            onFrame(image);
                                        }
                                        done.open();
                                    });
        ASSERT_TRUE(done.wait());
        video.getThread().waitIdle();
    }

    std::optional<System::Singleton<::Cache::CacheService>> caches;
    Render::RenderVideoWorker video{Media::Direct3DService::Get(), edit(), 1 << 20, {0.0f, 0.0f, 0.0f, 0.0f}};
    SectionTest::SlotLog slots;
    SectionTest::SceneBuilder pictures{slots};
    std::shared_ptr<Effect::MotionBlurFilter> blur = std::make_shared<Effect::MotionBlurFilter>();
    std::shared_ptr<TimedInput> input;
    std::shared_ptr<MovingOutput> output;
    std::function<void(Media::RenderBuffer&)> onFrame;
};

// The sub-renders at times, then the object's own pass at the last of them.
std::vector<MotionSeen> subRendersAt(const std::vector<double>& times)
{
    std::vector<MotionSeen> seen;
    for (const double t : times) {
        seen.push_back({0, t, true});
    }
    seen.push_back({0, times.back(), false});
    return seen;
}

TEST(MotionBlurFilter, TheTrailFactorShrinksNearTheObjectsEnds)
{
    struct Case {
        const char* name;
        double e, position, first, last;
        std::int32_t n;
        float factor;
    };
    // 1 - 1 / (x / pi + 1) of the smallest of e and the sub-frames to either end.
    const Case cases[] = {
        {"middle", 10, 50, 0, 100, 10, 0.760943f},
        {"first frame", 10, 0, 0, 100, 10, 0.0f},
        {"last frame", 10, 100, 0, 100, 10, 0.0f},
        {"half a frame in", 10, 0.5, 0, 100, 10, 0.614130f},
        {"half a frame before the end", 10, 99.5, 0, 100, 10, 0.614130f},
        {"three frames from the start", 10, 23, 20, 100, 1, 0.488473f},
        {"the ends farther than e", 2, 5, 0, 10, 1, 0.388985f},
        {"a short blur", 0.01, 50, 0, 100, 1, 0.003173f},
        {"the longest blur", 10000, 5000, 0, 10000, 100, 0.999686f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Effect::MotionBlurFilter::trailFactor(c.e, c.position, c.first, c.last, c.n), c.factor, 1e-5f)
            << c.name;
    }
}

TEST_F(MotionBlurTest, SubRendersStepFromThePreviousPositionToThisOne)
{
    auto object = addMoving(0, 40);
    blur->resolution.setValueAt(4, 0);
    struct Step {
        const char* name;
        std::int32_t frame;
        std::int32_t start;  // the object's first frame from this render on
        std::vector<double> times;
    };
    const Step steps[] = {
        {"the first frame renders once", 10, 0, {10}},
        {"two frames on", 12, 0, {10.5, 11, 11.5, 12}},
        {"one frame on", 13, 0, {12.25, 12.5, 12.75, 13}},
        {"a seek back restarts", 11, 0, {11}},
        {"a jump to the last frame", 40, 0, {18.25, 25.5, 32.75, 40}},
        {"a seek back", 5, 0, {5}},
        {"the start moved past the last position: clamped", 9, 8, {8, 8, 8, 9}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        object->frame.start = s.start;
        render(s.frame);
        EXPECT_EQ(input->taken(), subRendersAt(s.times));
    }
}

TEST_F(MotionBlurTest, TheTrailBlendsEachSubRenderOverTheOlderOnes)
{
    auto object = addMoving();
    for (const bool afterimage : {false, true}) {
        SCOPED_TRACE(afterimage ? "残像" : "plain");
        // A new instance starts a trail of its own.
        blur = std::make_shared<Effect::MotionBlurFilter>();
        object->effects.list.back() = blur;
        blur->resolution.setValueAt(2, 0);
        blur->afterimage.value = afterimage;
        // The first frame: the object drawn once into a scene-sized picture, shown 1:1.
        render(10);
        EXPECT_EQ(input->taken(), subRendersAt({10}));
        ASSERT_TRUE(output->got);
        EXPECT_TRUE(output->oneToOne);
        ShaderTest::expectNear(*output->got, placedSquare(10), "first frame");
        // Two frames later: sub-frames at 11 and 12, each over the trail of the ones before;
        // the afterimage draws the object sharp over the result.
        output->got.reset();
        render(12);
        EXPECT_EQ(input->taken(), subRendersAt({11, 12}));
        const float f = Effect::MotionBlurFilter::trailFactor(2.0, 12.0, 0.0, 100.0, 2);
        Image want = trailBlend(trailBlend(placedSquare(10), placedSquare(11), f), placedSquare(12), f);
        if (afterimage) {
            want = drawnOver(want, placedSquare(12));
        }
        ASSERT_TRUE(output->got);
        EXPECT_TRUE(output->oneToOne);
        ShaderTest::expectNear(*output->got, want, "two frames on");
    }
}

// Many sub-frames a frame, with factors small enough that the kept trail must be brought back to
// its own scale in the middle of a frame: the same picture as blending them one after the other.
TEST_F(MotionBlurTest, ManySubFramesGiveTheBlendsOneAfterAnother)
{
    auto object = addMoving();
    struct Case {
        std::int32_t resolution;
        double interval;
    };
    for (const Case c : {Case{4, 0.5}, Case{8, 0.5}, Case{8, 1.0}, Case{4, 0.01}}) {
        SCOPED_TRACE(testing::Message() << "分解能 " << c.resolution << ", 間隔 " << c.interval);
        blur = std::make_shared<Effect::MotionBlurFilter>();
        object->effects.list.back() = blur;
        blur->resolution.setValueAt(c.resolution, 0);
        blur->interval.setValueAt(c.interval, 0);
        render(10);
        output->got.reset();
        render(12);
        input->taken();
        const float f = Effect::MotionBlurFilter::trailFactor(c.interval * c.resolution, 12.0, 0.0, 100.0,
                                                              c.resolution);
        Image want = placedSquare(10);
        for (std::int32_t i = c.resolution - 1; i >= 0; --i) {
            want = trailBlend(want, placedSquare(12.0 - 2.0 * i / c.resolution), f);
        }
        ASSERT_TRUE(output->got);
        ShaderTest::expectNear(*output->got, want, "two frames on");
    }
}

// A picture placed by whole pixels lands on the trail texel for texel, wherever it lies and also
// where part of it lies outside the trail.
TEST_F(MotionBlurTest, APictureMovedByWholePixelsLandsTexelForTexel)
{
    auto object = addMoving();
    const Image picture = ShaderTest::fixture(7, 6, 4);
    input->picture = [&](double) { return picture; };
    const std::array<float, 2> shifts[] = {{0.0f, 0.0f}, {3.0f, -5.0f}, {-30.0f, 23.0f}, {29.0f, -21.0f}};
    for (const auto& shift : shifts) {
        SCOPED_TRACE(testing::Message() << "moved " << shift[0] << ", " << shift[1]);
        blur = std::make_shared<Effect::MotionBlurFilter>();
        object->effects.list.back() = blur;
        output->shift = shift;
        output->got.reset();
        render(10);
        const int left = (kTrailWidth - picture.width) / 2 + static_cast<int>(shift[0]);
        const int top = (kTrailHeight - picture.height) / 2 + static_cast<int>(shift[1]);
        ASSERT_TRUE(output->got);
        ShaderTest::expectNear(*output->got,
                               ShaderTest::made(kTrailWidth, kTrailHeight,
                                                [&](int x, int y) { return picture.at(x - left, y - top); }),
                               "placed");
    }
}

// An object that draws through triangles of its own, which may overlap: each sub-frame is drawn
// over a cleared picture and that picture blended into the trail whole, so that where two
// triangles overlap one lies over the other rather than both adding into the trail.
TEST_F(MotionBlurTest, AnObjectsOwnTrianglesLieOverEachOtherWithinASubFrame)
{
    addMoving();
    const Pixel half{0.1f, 0.3f, 0.2f, 0.5f};
    input->picture = [&](double) { return ShaderTest::blank(kSquareSide, kSquareSide, half); };
    // Two squares of the picture, the second two pixels right of the first.
    auto squares = std::make_shared<Media::VertexListQuadPosUv>();
    for (const float left : {-2.0f, 0.0f}) {
        const float right = left + kSquareSide;
        squares->vertices.insert(squares->vertices.end(), {{left, -2.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
                                                           {right, -2.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
                                                           {right, 2.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f},
                                                           {left, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f}});
    }
    input->triangles = squares;
    // The pair drawn at time t: the half-transparent picture, over itself where they overlap.
    const auto placedPair = [&](double t) {
        const int left = kTrailWidth / 2 - 2 + static_cast<int>(MovingOutput::kStep * (t - 10.0));
        const int top = kTrailHeight / 2 - 2;
        return ShaderTest::made(kTrailWidth, kTrailHeight, [=](int x, int y) {
            if (y < top || y >= top + kSquareSide || x < left || x >= left + kSquareSide + 2) {
                return Pixel{0, 0, 0, 0};
            }
            const bool both = x >= left + 2 && x < left + kSquareSide;
            return both ? ShaderTest::scale(half, 1.5f) : half;
        });
    };
    blur->resolution.setValueAt(2, 0);
    render(10);
    EXPECT_EQ(input->taken(), subRendersAt({10}));
    ASSERT_TRUE(output->got);
    ShaderTest::expectNear(*output->got, placedPair(10), "first frame");
    output->got.reset();
    render(12);
    EXPECT_EQ(input->taken(), subRendersAt({11, 12}));
    const float f = Effect::MotionBlurFilter::trailFactor(2.0, 12.0, 0.0, 100.0, 2);
    ASSERT_GT(f, 0.2f);
    ASSERT_TRUE(output->got);
    ShaderTest::expectNear(*output->got, trailBlend(trailBlend(placedPair(10), placedPair(11), f), placedPair(12), f),
                           "two frames on");
}

// A movie's sub-frames that show one decoded frame take the picture of the first of them; a
// filter ahead of the blur may change the picture it is given, so then each sub-frame makes its
// own. The pictures are those of the decoded frames either way.
TEST_F(MotionBlurTest, SubFramesOfOneDecodedFrameUploadItOnce)
{
    // The movie input's items take their movements from it.
    System::Singleton<Effect::EffectService> effects;
    System::ScopedHooks<Effect::EffectHooks> effectHooks{Effect::effectHooks(), Effect::effectHooks()};
    System::ScopedHooks<::Cache::MediaCacheHooks> cacheHooks{::Cache::mediaCacheHooks()};
    effectHooks->getInputFile = [](const std::wstring&, int stream) -> std::optional<Effect::InputFileInfo> {
        if (stream != Effect::InputStream::Video) {
            return std::nullopt;
        }
        Effect::InputFileInfo info;
        info.video = true;
        info.videoFrameCount = 300;
        info.rate = 30;
        info.scale = 1;
        info.videoTrackCount = 1;
        info.width = kSquareSide;
        info.height = kSquareSide;
        return info;
    };
    cacheHooks->timeToFrame = [](const std::wstring&, double time) {
        return static_cast<std::int32_t>(std::floor(time * 30.0 + 1e-6));
    };
    // Frame n: an opaque picture of a colour of its own.
    const auto bytesOf = [](std::int32_t n) {
        return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(10 * n), 100,
                                           static_cast<std::uint8_t>(200 - 5 * n), 255};
    };
    const auto colourOf = [&](std::int32_t n) {
        const auto b = bytesOf(n);
        return Pixel{b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, 1.0f};
    };
    cacheHooks->readVideo = [bytesOf](const std::wstring&, std::int32_t frame) {
        auto image = Media::ImageBuffer::makeShared(28, kSquareSide, kSquareSide, 0);
        const auto b = bytesOf(frame);
        for (std::uint32_t y = 0; y < image->height; ++y) {
            for (std::uint32_t x = 0; x < image->width; ++x) {
                std::memcpy(image->pixels.data + y * image->pitch + x * 4, b.data(), 4);
            }
        }
        return image;
    };
    struct Case {
        const char* name;
        bool filterAhead;
        // Pictures taken rather than made at frame 10 (its one sub-frame, then the object's own
        // pass) and at frame 12 (sub-frames showing frames 10, 11, 11, 12, then the own pass).
        std::uint64_t reusedAt10;
        std::uint64_t reusedAt12;
    };
    const Case cases[] = {{"the blur first", false, 1, 2}, {"a filter ahead of the blur", true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto movie = std::make_shared<Effect::MovieLoad>();
        movie->file.path = L"/m/clip.avi";
        output = std::make_shared<MovingOutput>(slots);
        blur = std::make_shared<Effect::MotionBlurFilter>();
        blur->resolution.setValueAt(4, 0);
        auto object = std::make_shared<Edit::Object>(0, 0, 100);
        object->effects.list = {movie, output};
        if (c.filterAhead) {
            object->effects.list.push_back(std::make_shared<HalvingFilter>(slots));
        }
        object->effects.list.push_back(blur);
        auto& layer = pictures.scene->layers.ensureLayer(0);
        layer.objects = {object};
        const float k = c.filterAhead ? 0.5f : 1.0f;
        const auto placed = [&](double t) {
            return placedSquare(t, ShaderTest::scale(colourOf(static_cast<std::int32_t>(t)), k));
        };

        std::uint64_t before = Render::SubFramePictures::reuseCount();
        render(10);
        EXPECT_EQ(Render::SubFramePictures::reuseCount() - before, c.reusedAt10);
        ASSERT_TRUE(output->got);
        ShaderTest::expectNear(*output->got, placed(10), "first frame");
        output->got.reset();
        before = Render::SubFramePictures::reuseCount();
        render(12);
        EXPECT_EQ(Render::SubFramePictures::reuseCount() - before, c.reusedAt12);
        const float f = Effect::MotionBlurFilter::trailFactor(4.0, 12.0, 0.0, 100.0, 4);
        Image want = placed(10);
        for (const double t : {10.5, 11.0, 11.5, 12.0}) {
            want = trailBlend(want, placed(t), f);
        }
        ASSERT_TRUE(output->got);
        ShaderTest::expectNear(*output->got, want, "two frames on");
    }
}

TEST_F(MotionBlurTest, NoIntervalOrTheCamerasFreeViewPassesThePicture)
{
    addMoving();
    struct Case {
        const char* name;
        double interval;
        bool freeView;
    };
    const Case cases[] = {{"間隔 0", 0.0, false}, {"camera free view", 1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blur->interval.setValueAt(c.interval, 0);
        video.cameraFreeView = c.freeView ? 1 : 0;
        render(20);
        EXPECT_EQ(input->taken(), (std::vector<MotionSeen>{{0, 20, false}})) << "no sub-render";
        ASSERT_TRUE(output->got);
        EXPECT_EQ(output->got->width, kSquareSide) << "the input picture itself";
        EXPECT_FALSE(output->oneToOne);
    }
}

// In a filter object the sub-renders are the layers below it at the sub-frame times; the frame
// becomes the trail of those pictures.
TEST_F(MotionBlurTest, InAFilterObjectTheLayersBelowMakeTheTrailThatReplacesTheFrame)
{
    const auto colour = [](double t) { return Pixel{0.1f * static_cast<float>(t - 9.0), 0.2f, 0.3f, 1.0f}; };
    auto below = std::make_shared<TimedInput>(slots, [&](double t) { return ShaderTest::blank(kTrailWidth, kTrailHeight, colour(t)); });
    auto drawing = pictures.effect(L"テスト出力", Effect::EffectKind::Output);
    drawing->onOutput = [](Render::RenderVideoTargetObject&, Media::RenderBuffer& target, Media::ResourceBuffer& image) {
        ShaderTest::set().copyShader.draw(target, image);
    };
    pictures.add(0, {below, drawing});
    auto filterObject = std::make_shared<Edit::Object>(1, 0, 100);
    filterObject->effects.list = {std::make_shared<Effect::FilterObject>(), blur};
    pictures.scene->layers.ensureLayer(1).objects.push_back(filterObject);
    auto above = std::make_shared<TimedInput>(slots, squarePicture);
    pictures.add(2, {above, pictures.effect(L"テスト出力", Effect::EffectKind::Output)});
    blur->resolution.setValueAt(2, 0);

    Pixel corner{};
    onFrame = [&](Media::RenderBuffer& image) { corner = RenderTest::texelOf(image, 0, 0); };
    render(10);
    EXPECT_EQ(below->taken(), (std::vector<MotionSeen>{{0, 10, false}, {0, 10, false}}));
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(corner[c], colour(10)[c], 2e-3f) << "the first frame is the one render";
    }
    render(12);
    EXPECT_EQ(below->taken(), (std::vector<MotionSeen>{{0, 12, false}, {0, 11, false}, {0, 12, false}}));
    EXPECT_EQ(above->taken(), (std::vector<MotionSeen>{{2, 10, false}, {2, 12, false}})) << "only the layers below";
    const float f = Effect::MotionBlurFilter::trailFactor(2.0, 12.0, 0.0, 100.0, 2);
    const Pixel want = ShaderTest::mix(colour(12), ShaderTest::mix(colour(11), colour(10), f), f);
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(corner[c], want[c], 2e-3f) << "channel " << c;
    }
}

// In a filter object the sub-render at the frame's own time collects into the frame's anchor
// list, the earlier ones into none; with "残像" none does, and a frame without anchors has none.
TEST_F(MotionBlurTest, InAFilterObjectOnlyTheLastSubRenderCollectsAnchors)
{
    auto below = std::make_shared<TimedInput>(
        slots, [](double) { return ShaderTest::blank(kTrailWidth, kTrailHeight, kSquareColour); });
    std::vector<const Anchor::AnchorList*> lists;
    below->onPreInput = [&](Render::RenderVideoTargetObject& context) { lists.push_back(context.anchors); };
    pictures.add(0, {below, pictures.effect(L"テスト出力", Effect::EffectKind::Output)});
    auto filterObject = std::make_shared<Edit::Object>(1, 0, 100);
    pictures.scene->layers.ensureLayer(1).objects.push_back(filterObject);
    pictures.scene->layers.lastLayer = 1;
    // Which of the three passes at frame 12 (the layer's own, then the sub-renders at 11 and 12)
    // got the frame's list.
    struct Case {
        const char* name;
        RenderTaskType type;
        bool afterimage;
        std::vector<bool> collected;
    };
    const Case cases[] = {
        {"edit preview", RenderTaskType::EditPreview, false, {true, false, true}},
        {"edit preview with 残像", RenderTaskType::EditPreview, true, {true, false, false}},
        {"a frame without anchors", RenderTaskType::Single, false, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blur = std::make_shared<Effect::MotionBlurFilter>();
        blur->resolution.setValueAt(2, 0);
        blur->afterimage.value = c.afterimage;
        filterObject->effects.list = {std::make_shared<Effect::FilterObject>(), blur};
        render(10, c.type);
        below->taken();
        lists.clear();
        render(12, c.type);
        EXPECT_EQ(below->taken(), (std::vector<MotionSeen>{{0, 12, false}, {0, 11, false}, {0, 12, false}}));
        ASSERT_EQ(lists.size(), 3u);
        std::vector<bool> collected;
        for (const Anchor::AnchorList* list : lists) {
            collected.push_back(list != nullptr && list == lists.front());
        }
        EXPECT_EQ(collected, c.collected);
    }
}

// A task queued by one pre-input pass blends with that pass's factor, also when a later
// pass of the same instance (here a render of an earlier frame) ran before the task.
TEST_F(MotionBlurTest, QueuedBlendsKeepTheFactorOfThePassThatQueuedThem)
{
    addMoving();
    blur->resolution.setValueAt(1, 0);
    render(10);
    auto other = pictures.input(1);
    Gate held, rewritten;
    bool armed = true;
    input->onPreInput = [&](Render::RenderVideoTargetObject&) {
        if (std::exchange(armed, false)) {
            video.postObjectTask([&] { EXPECT_TRUE(held.wait()); });
        }
    };
    static_cast<SectionTest::FakeEffect&>(*other->effects.list.front()).onPreInput =
        [&](Render::RenderVideoTargetObject& context) {
            if (context.targetObjectRender || rewritten.isOpen()) {
                return;
            }
            Render::RenderVideoTargetObject earlier(context);
            earlier.baseFrame = 0;
            blur->preInputVideo(earlier);
            rewritten.open();
        };
    std::thread release([&] {
        EXPECT_TRUE(rewritten.wait());
        held.open();
    });
    render(12);
    release.join();
    const float f = Effect::MotionBlurFilter::trailFactor(1.0, 12.0, 0.0, 100.0, 1);
    ASSERT_GT(f, 0.2f);
    ASSERT_TRUE(output->got);
    ShaderTest::expectNear(*output->got, trailBlend(placedSquare(10), placedSquare(12), f), "the first pass's factor");
}

TEST_F(MotionBlurTest, WarnsWithoutItsBuffers)
{
    addMoving();
    render(10);
    Render::RenderVideoTargetObject context;
    context.scene = &scene();
    context.object = pictures.scene->layers.getEntry(0).objects.front();
    context.targetObjectRender = true;
    {
        LogCapture log;
        EXPECT_EQ(blur->filterVideo(context, ShaderTest::upload(squarePicture(0))), nullptr) << "the sub-render ends";
        EXPECT_EQ(log.count("WARN|Effect::MotionBlurFilter::execute|no motion offscreen buffer"), 1);
    }
    scene().width = 32;
    {
        LogCapture log;
        auto image = ShaderTest::upload(squarePicture(0));
        const Media::ResourceBuffer* given = image.get();
        EXPECT_EQ(blur->filterVideo(context, std::move(image)).get(), given) << "no trail of this size";
        EXPECT_EQ(log.count("WARN|Effect::MotionBlurFilter::filterVideo|no motion frame buffer"), 1);
    }
}

TEST_F(MotionBlurTest, ASubRenderOfASubRenderIsRefused)
{
    auto object = addMoving();
    blur->interval.setValueAt(0, 0);
    LogCapture log;
    input->onPreInput = [&](Render::RenderVideoTargetObject& context) {
        if (context.targetObjectRender || context.frame != 7) {
            return;
        }
        Render::RenderVideoTargetObject nested(context);
        nested.targetObjectRender = true;
        nested.layer = 0;
        nested.frame = 3;
        video.renderingTargetObject(nested, object);
        nested.targetObjectRender = false;
        nested.time = 3;
        video.renderingTargetObject(nested, object);
    };
    render(7);
    EXPECT_EQ(input->taken(), (std::vector<MotionSeen>{{0, 3, true}, {0, 7, false}})) << "only the plain context renders";
    std::vector<std::string> warnings;
    for (const auto& line : log.snapshot()) {
        if (line.message.find("recursive") != std::string::npos) {
            warnings.push_back(line.text("|"));
        }
    }
    EXPECT_EQ(warnings, std::vector<std::string>{"WARN|Render::RenderVideoWorker::renderingTargetObject|"
                                                 "recursive rendering object. layer=0 frame=3"});
}

TEST_F(MotionBlurTest, SubRendersRaiseOffTheRenderThread)
{
    auto object = addMoving();
    Render::RenderVideoTargetObject context;
    context.scene = &scene();
    EXPECT_THROW(video.renderSceneBuffer(scene(), 0, 0.0, 10), std::runtime_error);
    EXPECT_THROW(video.renderSceneAtTime(scene(), 0.0, 10, nullptr, [](Media::RenderBuffer*) {}), std::runtime_error);
    EXPECT_THROW(video.renderingTargetObject(context, object), std::runtime_error);
    EXPECT_TRUE(input->taken().empty());
}

}  // namespace
