/*
 * Feeds a movie effect a small YUY2 frame through replaced hooks and checks the RGB picture that
 * its YUV settings make of it on the GPU. The hooks supply the media information, the
 * time-to-frame mapping, the frame itself and the image cache, so they have to be set before the
 * movie reads its information or asks for a frame. One frame is converted twice: with explicit
 * settings, compared with a CPU calculation, and with the automatic choice, compared with the
 * first result.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/media/MediaTestSupport.h"
#include "tests/media/ShaderTestSupport.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "core/WorkerThread.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/object/MediaCacheGeneration.h"
#include "effect/object/MovieLoad.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/ContextScope.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderVideoTargetObject.h"

namespace {

using Pixel = std::array<float, 4>;

// The GPU on software GL, the effect service and the image cache: a movie input
// whose reader delivers YUY2 frames.
struct YuvServices {
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    System::Singleton<Effect::EffectService> effects;
};

YuvServices& yuvServices()
{
    // Built on the first call and kept until the process ends, so a later caller gets the same
    // services. The members are created in the order declared and destroyed in reverse.
    static YuvServices s;
    return s;
}

// BT.709 at full range on the CPU, from the published coefficients: Y, and U and V
// around 128, all over 255.
Pixel bt709Full(int y, int u, int v)
{
    // For the first pixel, Y 90, U 110 and V 160 give luma 0.353, cb -0.071 and cr 0.125, hence
    // about 0.551 red, 0.307 green and 0.222 blue. The samples in kRows all stay within 0 to 1, so
    // no clamp is needed.
    const double luma = y / 255.0;
    const double cb = (u - 128) / 255.0;
    const double cr = (v - 128) / 255.0;
    return {static_cast<float>(luma + 1.5748 * cr), static_cast<float>(luma - 0.187324 * cb - 0.468124 * cr),
            static_cast<float>(luma + 1.8556 * cb), 1.0f};
}

// Two rows of four pixels: pairs (Y0 U Y1 V).
constexpr std::uint8_t kRows[2][8] = {{90, 110, 150, 160, 200, 140, 60, 100}, {128, 128, 235, 128, 30, 150, 170, 120}};

TEST(InputYuvConvertTest, TheYuvChoiceReachesTheConversionOfTheMoviesFrame)
{
    yuvServices();
    Effect::MediaCacheGeneration::reset();
    System::ScopedHooks<Effect::EffectHooks> effectHooks(Effect::effectHooks(), Effect::effectHooks());
    System::ScopedHooks<Cache::MediaCacheHooks> cacheHooks(Cache::mediaCacheHooks());
    System::ScopedHooks<System::CoreHooks> coreHooks(System::coreHooks(), System::coreHooks());
    effectHooks->getInputFile = [](const std::wstring&, int) -> std::optional<Effect::InputFileInfo> {
        Effect::InputFileInfo info;
        info.video = true;
        info.videoFrameCount = 300;
        // Has to agree with the format number that readVideo below gives its image.
        info.pixelFormat = 107;
        info.rate = 30;
        info.scale = 1;
        info.width = 4;
        info.height = 2;
        return info;
    };
    std::vector<std::int32_t> frames;
    cacheHooks->timeToFrame = [](const std::wstring&, double time) {
        // The small addend stops a product that rounding left just under a whole number from
        // falling to the frame before. Time 1.5 gives frame 45.
        return static_cast<std::int32_t>(std::floor(time * 30.0 + 1e-6));
    };
    cacheHooks->readVideo = [&frames](const std::wstring&, std::int32_t frame) {
        frames.push_back(frame);
        auto image = Media::ImageBuffer::makeShared(107, 4, 2, 0);
        for (int y = 0; y < 2; ++y) {
            // A row fills 8 bytes, but rows in the buffer lie pitch bytes apart, so the target
            // advances by the pitch and not by 8.
            std::memcpy(image->pixels.data + y * image->pitch, kRows[y], 8);
        }
        return image;
    };
    coreHooks->makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
    // Declared after the hooks and the frames vector, so it is destroyed before them; readVideo
    // writes to that vector by reference.
    System::Singleton<Cache::CacheService> caches;

    const auto created = System::Singleton<Effect::EffectService>::getInstance()->createEffect(L"動画ファイル");
    auto* movie = dynamic_cast<Effect::MovieLoad*>(created.get());
    // The cast gives null for a missing effect as well as for one of another type, so one check
    // covers both.
    ASSERT_NE(movie, nullptr);
    movie->file.path = L"/m/yuy2.avi";
    ASSERT_TRUE(movie->updateMediaInfo());
    EXPECT_EQ(movie->isYUY2, 1);

    Edit::Scene scene(0, 0);
    scene.videoRate = 30;
    scene.videoScale = 1;
    auto object = std::make_shared<Edit::Object>(0, 0, 299);
    Render::RenderVideoTargetObject context;
    context.scene = &scene;
    context.object = object;
    context.frame = 45;
    context.time = 45;
    context.sectionTime = object->frame.getSectionTime(45, 45);

    // "YUV": the second colour space of the list (BT.709), full range.
    movie->yuv.colorSpace = 2;
    movie->yuv.colorRange = 1;
    const auto full = movie->inputVideo(context);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(frames, std::vector<std::int32_t>{45});
    ASSERT_EQ(full->width, 4u);
    ASSERT_EQ(full->height, 2u);
    const auto pixels = ShaderTest::readBack(*full).pixels;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            // x / 2 picks the pair and x % 2 its first or second Y, while both pixels share U and
            // V. In the first row x = 3 gives offset 4 and index 2: Y 60, U 140, V 100.
            const std::uint8_t* pair = kRows[y] + (x / 2) * 4;
            const Pixel want = bt709Full(pair[(x % 2) * 2], pair[1], pair[3]);
            for (int c = 0; c < 4; ++c) {
                // The tolerance is about one step of an 8-bit channel, 1/255 or 0.0039.
                EXPECT_NEAR(pixels[std::size_t(y) * 4 + x][c], want[c], 4e-3f)
                    << "pixel " << x << "," << y << " channel " << c;
            }
        }
    }

    // The automatic choice (BT.601 limited at this height) gives another picture from the same frame.
    movie->yuv.colorSpace = 0;
    movie->yuv.colorRange = 0;
    const auto automatic = movie->inputVideo(context);
    ASSERT_NE(automatic, nullptr);
    // Still a single read, so the difference measured below comes from the conversion and not from
    // another source frame.
    EXPECT_EQ(frames.size(), 1u) << "the frame comes from the image cache";
    const auto other = ShaderTest::readBack(*automatic).pixels;
    float largest = 0.0f;
    for (std::size_t i = 0; i < other.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            largest = std::max(largest, std::fabs(other[i][c] - pixels[i][c]));
        }
    }
    // The neutral pixel with Y 235 shows why this holds: full range gives 235/255 = 0.922, limited
    // range (235 - 16)/219 = 1.0, a gap of 0.078.
    EXPECT_GT(largest, 0.03f);
}

}  // namespace
