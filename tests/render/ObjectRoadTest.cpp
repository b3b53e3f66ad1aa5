// An image object through the whole road: read from a PNG, moved, turned, scaled, faded,
// blurred and drawn by "標準描画" into a 320 x 240 frame, against a CPU reference of every step
// (box blurs with zero margins, placement, footprint sampling with border 0, premultiplied "over").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "../media/ObjectShaderSupport.h"
#include "effect/filter/BasicAlpha.h"
#include "effect/filter/BasicAngle.h"
#include "effect/filter/BasicMove.h"
#include "effect/filter/BasicScale.h"
#include "effect/filter/BokashiFilter.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/Singleton.h"
#include "core/WorkerThread.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/VramCache.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/object/ImageLoad.h"
#include "effect/object/VideoOutput.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "plugin/InputService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderVideoTargetObjectControls.h"

namespace object_road_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;
constexpr int kPictureWidth = 64;
constexpr int kPictureHeight = 48;
constexpr double kPi = 3.14159265358979323846;

// Position is in pixels from the frame's centre, the angle in degrees, zoom and transparency in
// percent. The same values feed both the reference and the real filters, so a change here moves
// both sides together.
struct Road {
    double x = 40.0;
    double y = -30.0;
    double angle = 30.0;
    double zoom = 80.0;
    double transparency = 20.0;
    int blur = 3;
};

// The bytes are 51, 102 and 204, so the colour is 0.2, 0.4, 0.8. It is opaque, which keeps the
// finished frame opaque too.
const Pixel kBackground{0x33 / 255.0f, 0x66 / 255.0f, 0xcc / 255.0f, 1.0f};

// Opaque, with detail along both axes so that blur and sampling show.
std::vector<std::uint8_t> pictureBgra()
{
    std::vector<std::uint8_t> bgra(std::size_t(kPictureWidth) * kPictureHeight * 4);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            // Bytes are in blue, green, red, alpha order. Blue is a checkerboard of 8-pixel
            // squares, green rises from 0 to 255 down the picture and red does so across it, so a
            // flip or a swapped channel changes the result.
            std::uint8_t* p = bgra.data() + (std::size_t(y) * kPictureWidth + x) * 4;
            const bool check = ((x / 8) + (y / 8)) % 2 == 0;
            p[0] = static_cast<std::uint8_t>(check ? 40 : 230);
            p[1] = static_cast<std::uint8_t>(y * 255 / (kPictureHeight - 1));
            p[2] = static_cast<std::uint8_t>(x * 255 / (kPictureWidth - 1));
            // With full alpha, straight and premultiplied colour are the same, so the bytes can be
            // saved in a premultiplied format unchanged.
            p[3] = 255;
        }
    }
    return bgra;
}

Image pictureReference()
{
    const auto bgra = pictureBgra();
    return ShaderTest::made(kPictureWidth, kPictureHeight, [&bgra](int x, int y) {
        const std::uint8_t* p = bgra.data() + (std::size_t(y) * kPictureWidth + x) * 4;
        // Turns blue-first bytes into red-first floats. The values go through the helper's
        // rounding so that the reference starts from the precision of an uploaded texture.
        return Pixel{ShaderTest::quantised(p[2] / 255.0f), ShaderTest::quantised(p[1] / 255.0f),
                     ShaderTest::quantised(p[0] / 255.0f), 1.0f};
    });
}

// One box pass of radius r along an axis; the picture grows by r on both sides, zeros outside.
Image boxPass(const Image& in, bool vertical, int r)
{
    // Happens for a blur size of 1, whose second radius is 1 / 2 = 0.
    if (r == 0) {
        return in;
    }
    Image out = ShaderTest::blank(in.width + (vertical ? 0 : 2 * r), in.height + (vertical ? 2 * r : 0));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            Pixel sum{};
            // The output starts r pixels before the input, so a window of 2r + 1 samples centred
            // on the output pixel reaches from -2r to 0 in input coordinates. With r = 2, output 0
            // sees input 0 and four zeros outside.
            for (int k = -2 * r; k <= 0; ++k) {
                const Pixel p = vertical ? in.at(x, y + k) : in.at(x + k, y);
                for (std::size_t c = 0; c < 4; ++c) {
                    sum[c] += p[c];
                }
            }
            // Divides by the full window even at the edge, where some samples are zero. That is
            // what fades colour and alpha together towards the rim.
            out(x, y) = ShaderTest::scale(sum, 1.0f / static_cast<float>(2 * r + 1));
        }
    }
    return out;
}

Image blurReference(const Image& in, int size)
{
    // The size is split into two radii, the larger first: 3 gives 2 and 1, while 4 gives 2 and 2.
    // Running both along both axes at size 3 grows the picture by 6 each way, from 64 x 48 to 70 x
    // 54.
    const int a = size - size / 2;
    const int b = size / 2;
    return boxPass(boxPass(boxPass(boxPass(in, true, a), false, a), true, b), false, b);
}

struct Expected {
    Image frame;
    // Pixels whose footprint crosses the picture's outline.
    std::vector<bool> outline;
};

// Works backwards from the frame: for each frame pixel it finds the place in the blurred picture,
// samples there, fades the sample and lays it over the background.
Expected roadReference(const Road& road)
{
    const Image blurred = blurReference(pictureReference(), road.blur);
    const double s = road.zoom * 0.01;
    const double a = road.angle * kPi / 180.0;
    const double c = std::cos(a);
    const double sn = std::sin(a);
    const double w = blurred.width;
    const double h = blurred.height;
    // These four are the change of u and v for one step right or down in the frame, taken from the
    // formulas for lx and ly below. They are constant because the placement is a rotation and a
    // uniform scale.
    const double dudx = c / (s * w);
    const double dvdx = -sn / (s * h);
    const double dudy = sn / (s * w);
    const double dvdy = c / (s * h);
    const float alpha = static_cast<float>(1.0 - road.transparency * 0.01);
    Expected result;
    result.frame = ShaderTest::blank(kFrameWidth, kFrameHeight, kBackground);
    result.outline.assign(std::size_t(kFrameWidth) * kFrameHeight, false);
    for (int py = 0; py < kFrameHeight; ++py) {
        for (int px = 0; px < kFrameWidth; ++px) {
            // Measured at the pixel's centre, hence the 0.5, relative to the object's centre.
            // Position (40, -30) puts that centre at (200, 90) in the 320 x 240 frame.
            const double qx = px + 0.5 - kFrameWidth / 2.0 - road.x;
            const double qy = py + 0.5 - kFrameHeight / 2.0 - road.y;
            // Undoes the placement by turning back through the angle and dividing by the scale,
            // which gives a position in the blurred picture's own pixels around its centre.
            const double lx = (qx * c + qy * sn) / s;
            const double ly = (-qx * sn + qy * c) / s;
            const double u = (lx + w / 2) / w;
            const double v = (ly + h / 2) / h;
            // Two pixels of slack cover the footprint and the rasterised edge.
            const double marginU = 2.0 * (std::abs(dudx) + std::abs(dudy));
            const double marginV = 2.0 * (std::abs(dvdx) + std::abs(dvdy));
            // Pixels clearly inside and clearly outside are compared. The band between them is
            // marked as outline, because edge coverage there depends on the rasteriser.
            const bool inside = u > marginU && u < 1 - marginU && v > marginV && v < 1 - marginV;
            const bool outside = u < -marginU || u > 1 + marginU || v < -marginV || v > 1 + marginV;
            result.outline[std::size_t(py) * kFrameWidth + px] = !inside && !outside;
            if (outside) {
                continue;
            }
            // Outline pixels are sampled and blended too, although the comparison skips them, so
            // the frame that writeReference() saves has no gaps.
            const Pixel sample = ObjectTest::footprintReference(blurred, u, v, dudx, dvdx, dudy, dvdy);
            const Pixel o = ShaderTest::scale(sample, alpha);
            Pixel& d = result.frame(px, py);
            for (std::size_t k = 0; k < 4; ++k) {
                d[k] = o[k] + d[k] * (1.0f - o[3]);
            }
        }
    }
    return result;
}

// Gives the same view as the plain screen, here for the 320 x 240 frame. The object is then placed
// as without a camera, and one reference serves both runs.
class FakeCamera : public Effect::EffectBase, public Render::CameraTransform {
public:
    FakeCamera() : Effect::EffectBase(L"カメラ制御", Effect::EffectKind::Control, Effect::EffectMedia::Camera) {}
    std::shared_ptr<Effect::EffectBase> create() override { return nullptr; }
    Platform::Math::Matrix getViewProjectionMatrix(const Render::RenderVideoTargetObject&) override
    {
        return Render::RenderVideoTargetObject::getScreenMatrix({}, float(kFrameWidth), float(kFrameHeight));
    }
    Platform::Math::Vector4 getEye(const Render::RenderVideoTargetObject&) override { return {0, 0, -1024, 1}; }
    Platform::Math::Vector4 getDirection(const Render::RenderVideoTargetObject&) override { return {0, 0, 1, 0}; }
    float getTilt(const Render::RenderVideoTargetObject&) override { return 0.0f; }
};

// The image input reads through the media caches and the input service, as in the
// editor, while this lives; the frames the caches' loader asks for are kept.
struct InputServiceRoad {
    Plugin::InputService input;
    std::vector<std::int32_t> frames;
    // Optional so that the caches can be made after the hooks are set and taken down before the
    // hooks are cleared, instead of following the members' own order.
    std::optional<System::Singleton<Cache::CacheService>> caches;

    InputServiceRoad()
    {
        // Lists the known file types before the first lookup by path, which needs them to choose
        // an input.
        input.updateExtTypeList();
        auto& hooks = Cache::mediaCacheHooks();
        hooks.readVideo = [this](const std::wstring& path, std::int32_t frame) {
            // Noted before the file is opened, so a request is recorded even when the opening
            // fails.
            frames.push_back(frame);
            const auto file = input.getInputFile(path, Plugin::InputService::Video);
            return file ? file->readVideo(frame) : nullptr;
        };
        auto& make = System::coreHooks();
        make.makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
        make.makeVramCache = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
        // Comes last, so the hooks that build the image and video memory caches are in place by
        // the time the cache service exists.
        caches.emplace();
    }
    ~InputServiceRoad()
    {
        // The caches go first, while their hooks still work. The hooks are then emptied, because
        // readVideo holds a pointer to this object and would otherwise outlast it.
        caches.reset();
        Cache::mediaCacheHooks().readVideo = nullptr;
        System::coreHooks().makeImageCache = nullptr;
        System::coreHooks().makeVramCache = nullptr;
    }
    // The hook captured this object's address, so a copy would have no hook of its own and would
    // clear the original's on destruction.
    InputServiceRoad(const InputServiceRoad&) = delete;
    InputServiceRoad& operator=(const InputServiceRoad&) = delete;
};

// The frame the real chain draws; under the camera the translucent layer is laid over it
// as the resolve pass will.
Image renderRoad(const Road& road, bool underCamera)
{
    // The device is brought up before anything that uploads or draws.
    ObjectTest::d3d();
    // The filters' items find their movement mode through the effect service.
    static System::Singleton<Effect::EffectService> effects;
    // Relies on HOME being set and writable; the picture is saved there so that the input reads a
    // real file.
    const auto path = std::filesystem::path(std::getenv("HOME")) / "road.png";
    const auto bgra = pictureBgra();
    Media::ImageService::saveToFile(path, bgra.data(), kPictureWidth, kPictureHeight, kPictureWidth * 4,
                                    Media::ImageService::PixelFormat::Pbgra32,
                                    Media::ImageService::Container::Png, nullptr, nullptr);
    // Declared before the effects and the object, so it is destroyed after them and the hooks and
    // caches last as long as their users.
    InputServiceRoad service;
    auto input = std::make_shared<Effect::ImageLoad>();
    input->file.path = path.wstring();
    auto output = std::make_shared<Effect::VideoOutput>();
    auto move = std::make_shared<Effect::BasicMove>();
    move->x.setValueAt(road.x, 0);
    move->y.setValueAt(road.y, 0);
    auto angle = std::make_shared<Effect::BasicAngle>();
    angle->z.setValueAt(road.angle, 0);
    auto scale = std::make_shared<Effect::BasicScale>();
    scale->scale.setValueAt(road.zoom, 0);
    auto fade = std::make_shared<Effect::BasicAlpha>();
    fade->alpha.setValueAt(road.transparency, 0);
    auto blur = std::make_shared<Effect::BokashiFilter>();
    blur->range.setValueAt(road.blur, 0);
    // The blur needs its resource made before the chain runs; the other filters set up here are
    // just given values.
    blur->createResource();

    auto object = std::make_shared<Edit::Object>(0, 0, 100);
    // The output stands second, ahead of the filters, yet the drawn picture must carry their
    // effect. Move, angle, scale and fade change the placement and alpha, while the blur changes
    // the picture itself, so the reference blurs first and places afterwards.
    object->effects.list = {input, output, move, angle, scale, fade, blur};
    auto scene = std::make_shared<Edit::Scene>(3, 0);
    scene->width = kFrameWidth;
    scene->height = kFrameHeight;
    auto frame = ObjectTest::frame(ShaderTest::blank(kFrameWidth, kFrameHeight, kBackground));
    frame->clearAuxiliaryBuffers();
    Render::RenderVideoTargetObject context;
    // The context takes plain pointers to the scene and the frame; both are owned by this function
    // and stay alive through the run and the reading back.
    context.scene = scene.get();
    context.object = object;
    context.chain = std::make_shared<Render::RenderVideoTargetObject::Chain>(1, object);
    context.view.target = frame.get();
    // At 20% transparency the object is translucent, so under a camera it goes to a separate layer
    // instead of straight into the frame.
    if (underCamera) {
        auto camera = std::make_shared<Edit::Object>(1, 0, 100);
        camera->effects.list.push_back(std::make_shared<FakeCamera>());
        context.view.camera = camera;
    }
    context.runChain();
    // A still image is its file's first frame.
    EXPECT_EQ(service.frames, std::vector<std::int32_t>{0});
    Image got = ObjectTest::readBack(*frame);
    if (underCamera) {
        const Image layer = ObjectTest::readBack(*frame->getTransparentBuffer());
        for (std::size_t i = 0; i < got.pixels.size(); ++i) {
            for (std::size_t k = 0; k < 4; ++k) {
                // Premultiplied "over" with the layer on top. Where the layer is empty its alpha
                // is 0 and the frame's pixel stays.
                got.pixels[i][k] = layer.pixels[i][k] + got.pixels[i][k] * (1.0f - layer.pixels[i][3]);
            }
        }
    }
    return got;
}

// For the end-to-end run: the fixture picture, the reference frame as 8-bit PNG and the
// number of outline pixels, into the folder QV_ROAD_OUTPUT names.
void writeReference(const Expected& want)
{
    // Without the variable nothing is written, so an ordinary test run leaves no reference files
    // behind.
    const char* folder = std::getenv("QV_ROAD_OUTPUT");
    if (folder == nullptr) {
        return;
    }
    const std::filesystem::path out(folder);
    const auto picture = pictureBgra();
    Media::ImageService::saveToFile(out / "road.png", picture.data(), kPictureWidth, kPictureHeight,
                                    kPictureWidth * 4, Media::ImageService::PixelFormat::Pbgra32,
                                    Media::ImageService::Container::Png, nullptr, nullptr);
    std::vector<std::uint8_t> bgra(std::size_t(kFrameWidth) * kFrameHeight * 4);
    // Clamped before rounding, as a value past 1 would not fit a byte. 0.2 becomes 51, which is
    // the background's red again.
    auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const Pixel p = want.frame.at(x, y);
            std::uint8_t* b = bgra.data() + (std::size_t(y) * kFrameWidth + x) * 4;
            // Back from red-first floats to the blue-first order the image writer is given.
            b[0] = byte(p[2]);
            b[1] = byte(p[1]);
            b[2] = byte(p[0]);
            b[3] = byte(p[3]);
        }
    }
    Media::ImageService::saveToFile(out / "reference.png", bgra.data(), kFrameWidth, kFrameHeight, kFrameWidth * 4,
                                    Media::ImageService::PixelFormat::Pbgra32, Media::ImageService::Container::Png,
                                    nullptr, nullptr);
    std::ofstream(out / "outline.txt") << std::count(want.outline.begin(), want.outline.end(), true) << "\n";
}

void expectRoad(bool underCamera)
{
    const Road road;
    const Expected want = roadReference(road);
    // The reference is the same for both runs, so writing it in the one without a camera is
    // enough.
    if (!underCamera) {
        writeReference(want);
    }
    const Image got = renderRoad(road, underCamera);
    ASSERT_EQ(got.width, kFrameWidth);
    int compared = 0;
    int drawn = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            // Skipped pixels count neither as compared nor as drawn, so the totals at the end
            // speak of checked pixels alone.
            if (want.outline[std::size_t(y) * kFrameWidth + x]) {
                continue;
            }
            ++compared;
            const Pixel w = want.frame.at(x, y);
            // An exact comparison works here because pixels outside the object keep the very value
            // the reference frame was filled with.
            drawn += w != kBackground ? 1 : 0;
            // 4e-3 is just over one 8-bit step, 1/255 or about 0.0039.
            ObjectTest::expectPixelNear(got.at(x, y), w, std::to_string(x) + "," + std::to_string(y), 4e-3f);
            // Stops after the first bad pixel, since a wrong placement would otherwise report
            // thousands. A failure recorded earlier, such as a wrong list of read frames, also
            // ends the loop after one pixel.
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
    // The object covers a fair part of the frame: the comparison is not of background alone.
    EXPECT_GT(drawn, 2000);
    // At least 69120 of the 76800 pixels must have been checked, so an outline band grown too wide
    // cannot hollow out the test.
    EXPECT_GT(compared, kFrameWidth * kFrameHeight * 9 / 10);
}

TEST(ObjectRoad, ImageMovedTurnedScaledFadedAndBlurred)
{
    expectRoad(false);
}

// Uses the same reference as the plain run: once the separate layer is laid over the frame, the
// camera path must give the same picture within the same tolerance.
TEST(ObjectRoad, UnderACameraTheTranslucentLayerHoldsTheSame)
{
    expectRoad(true);
}

// The input service opens nothing here: no picture, no fault.
TEST(ObjectRoad, AFileTheInputServiceCannotOpenGivesNoPicture)
{
    ObjectTest::d3d();
    static System::Singleton<Effect::EffectService> effects;
    // Optional so that the service can be ended halfway through the test, leaving the input
    // without its hooks.
    std::optional<InputServiceRoad> service;
    service.emplace();
    const auto path = std::filesystem::path(std::getenv("HOME")) / "not-an-image.bmp";
    {
        // The inner block closes the stream, so the bytes are on disk before the input tries to
        // read them.
        std::ofstream out(path, std::ios::binary);
        // Starts with the two letters of a bitmap but has no valid header after them, so the type
        // looks right and the decoding has to fail.
        out << "BM but not a bitmap";
    }
    Effect::ImageLoad input;
    Render::RenderVideoTargetObject context;
    input.file.path = path.wstring();
    // A file that exists but cannot be decoded gives null, the same answer as a path with no file
    // behind it.
    EXPECT_EQ(input.inputVideo(context), nullptr);
    input.file.path = (std::filesystem::path(std::getenv("HOME")) / "missing.png").wstring();
    EXPECT_EQ(input.inputVideo(context), nullptr);
    // One request for frame 0 per path shows that both failures went through the loader and were
    // not turned away earlier.
    EXPECT_EQ(service->frames, (std::vector<std::int32_t>{0, 0}));
    // Without an input service nothing is read.
    service.reset();
    // Goes back to the path of the existing file, so the null below comes from the service being
    // gone and not from an absent file.
    input.file.path = path.wstring();
    EXPECT_EQ(input.inputVideo(context), nullptr);
}

}  // namespace

}  // namespace object_road_test
