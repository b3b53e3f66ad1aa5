// The camera's guides in the edit preview: the strips its lines become, the lines of the grid, the
// marker and the free view's frustum, and the guide shader on preset depth and translucent pictures
// against a CPU reference.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../media/ObjectShaderSupport.h"
#include "VideoSectionFakes.h"
#include "effect/object/CameraControl.h"
#include "render/AnchorList.h"

namespace {

using Platform::Math::Vector4;
using ShaderTest::made;
using namespace ObjectTest;

constexpr float kWidth = 640.0f;
constexpr float kHeight = 360.0f;

// Pixel position and depth of a vertex the guide shader receives.
std::array<double, 3> pixelOf(const Media::XYZ_UV& v)
{
    return {(v.x + 1.0) * kWidth / 2.0, (1.0 - v.y) * kHeight / 2.0, v.z};
}

// The default camera (eye 1024 before the plane z = 0, focal length 1024) seen from the front: a
// world point (x, y, z) lands at (W/2 + F x/(z + 1024), H/2 + F y/(z + 1024)) with depth F/(20 (z + 1024)).
std::array<double, 3> projected(double x, double y, double z)
{
    const double distance = z + 1024.0;
    return {kWidth / 2.0 + 1024.0 * x / distance, kHeight / 2.0 + 1024.0 * y / distance, 1024.0 / (20.0 * distance)};
}

void expectAt(const std::array<double, 3>& got, const std::array<double, 3>& want, const std::string& what)
{
    EXPECT_NEAR(got[0], want[0], 2e-3 * (1.0 + std::fabs(want[0]))) << what << " x";
    EXPECT_NEAR(got[1], want[1], 2e-3 * (1.0 + std::fabs(want[1]))) << what << " y";
    EXPECT_NEAR(got[2], want[2], 1e-5) << what << " depth";
}

TEST(CameraGuideTest, LineStripsLieWidthPixelsEachSideAndAreCutAtTheNearPlane)
{
    const Effect::CameraState camera;
    const auto matrix = Effect::CameraControl::cameraMatrix(camera, kWidth, kHeight);
    const std::array<float, 2> half{kWidth / 2.0f, kHeight / 2.0f};
    struct Row {
        std::string name;
        Vector4 a, b;
        float width;
        // Where the ends land, a first; a cut end lands on the near plane z = -972.8.
        std::array<double, 3> from, to;
    };
    const double nearZ = 51.2 - 1024.0;
    const std::vector<Row> rows = {
        {"across the picture", {-100, 0, 0, 1}, {100, 0, 0, 1}, 1.0f, projected(-100, 0, 0), projected(100, 0, 0)},
        {"slanted and deep", {-50, -40, 300, 1}, {80, 60, 900, 1}, 1.5f, projected(-50, -40, 300),
         projected(80, 60, 900)},
        {"first end behind the near plane", {100, 20, -1000, 1}, {100, 20, 1000, 1}, 1.0f, projected(100, 20, nearZ),
         projected(100, 20, 1000)},
        {"second end behind the eye", {-30, 10, 0, 1}, {-30, 10, -3072, 1}, 2.0f, projected(-30, 10, 0),
         projected(-30, 10, nearZ)},
    };
    for (const Row& row : rows) {
        const auto strip = Effect::CameraControl::guideLineStrip(row.a, row.b, matrix, half, row.width);
        ASSERT_TRUE(strip.has_value()) << row.name;
        const auto& v = *strip;
        // The ends are the middles of the strip's short sides.
        const auto middle = [&](const Media::XYZ_UV& p, const Media::XYZ_UV& q) {
            const auto s = pixelOf(p);
            const auto t = pixelOf(q);
            return std::array<double, 3>{(s[0] + t[0]) / 2, (s[1] + t[1]) / 2, (s[2] + t[2]) / 2};
        };
        expectAt(middle(v[0], v[1]), row.from, row.name + " first end");
        expectAt(middle(v[2], v[3]), row.to, row.name + " second end");
        // Each side lies `width` pixels from the centre line, square to it.
        const auto p0 = pixelOf(v[0]);
        const auto p1 = pixelOf(v[1]);
        const double across[2] = {p1[0] - p0[0], p1[1] - p0[1]};
        const double along[2] = {row.to[0] - row.from[0], row.to[1] - row.from[1]};
        EXPECT_NEAR(std::hypot(across[0], across[1]), 2.0 * row.width, 1e-3) << row.name;
        EXPECT_NEAR(across[0] * along[0] + across[1] * along[1], 0.0, 1e-3 * std::hypot(along[0], along[1]))
            << row.name;
        const float coordinates[4][4] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ((std::array<float, 3>{v[i].u, v[i].v, v[i].alpha}),
                      (std::array<float, 3>{coordinates[i][0], coordinates[i][1], coordinates[i][2]}))
                << row.name << " vertex " << i;
        }
    }
    // Both ends behind the near plane: nothing is drawn.
    EXPECT_FALSE(Effect::CameraControl::guideLineStrip({0, 0, -1000, 1}, {50, 0, -2000, 1}, matrix, half, 1.0f));
}

// The camera's set-up on layer 1 of a 640 x 360 scene, as an edit-preview frame asks for it.
struct GuideRun {
    Edit::Scene scene{3, 0};
    SectionTest::Host host;
    Anchor::AnchorList anchors;
    std::shared_ptr<Effect::CameraControl> camera = std::make_shared<Effect::CameraControl>();
    Render::RenderVideoTargetObject context;

    GuideRun(bool grid, bool freeView)
    {
        scene.width = static_cast<std::int32_t>(kWidth);
        scene.height = static_cast<std::int32_t>(kHeight);
        scene.view.gridRange = 400.0f;
        scene.view.gridStep = 200.0f;
        host.grid = grid;
        host.freeView = freeView;
        context.scene = &scene;
        context.worker = &host;
        context.anchors = &anchors;
        context.object = std::make_shared<Edit::Object>(1, 0, 100);
        context.object->effects.list.push_back(camera);
        context.updateSectionTime();
    }
    void setUp()
    {
        camera->controlVideo(context);
        // The finishing phase runs on a context that still collects handles.
        context.anchors = &anchors;
    }
};

std::vector<double> pointOf(const Vector4& p)
{
    return {p.x, p.y, p.z};
}

std::vector<float> numbers(const Platform::Math::Matrix& m)
{
    return std::vector<float>(&m.m[0][0], &m.m[0][0] + 16);
}

TEST(CameraGuideTest, LinesAreTheGridTheMarkerAxesAndInFreeViewTheOwnFrustum)
{
    // The own camera stands left and above, looking at (50, 0, 100); the free view from far behind.
    const auto place = [](GuideRun& run) {
        run.camera->x.setValueAt(-200.0, 0);
        run.camera->y.setValueAt(-300.0, 0);
        run.camera->targetX.setValueAt(50.0, 0);
        run.camera->targetZ.setValueAt(100.0, 0);
        run.scene.view.cameraPosition = {0.0f, -1000.0f, -3000.0f, 1.0f};
    };

    GuideRun free(true, true);
    place(free);
    free.scene.view.focusObject = free.context.object;
    free.setUp();
    const Effect::CameraState own = free.camera->recordFor(free.context);
    const Effect::CameraState view = Effect::CameraState::freeViewOf(free.scene.view);
    // The frame is seen through the free view.
    EXPECT_EQ(numbers(free.camera->getViewProjectionMatrix(free.context)),
              numbers(Effect::CameraControl::cameraMatrix(view, kWidth, kHeight)));
    EXPECT_EQ(pointOf(free.camera->getEye(free.context)), (std::vector<double>{0, -1000, -3000}));

    const auto lines = free.camera->guideLines(free.context);
    ASSERT_EQ(lines.size(), 10u + 3u + 9u);
    // The grid: t = -400, -200, 0, 200, 400, a line along z then one along x for each.
    for (std::size_t i = 0; i < 5; ++i) {
        const double t = -400.0 + 200.0 * static_cast<double>(i);
        EXPECT_EQ(pointOf(lines[2 * i].a), (std::vector<double>{t, 0, -400}));
        EXPECT_EQ(pointOf(lines[2 * i].b), (std::vector<double>{t, 0, 400}));
        EXPECT_EQ(pointOf(lines[2 * i + 1].a), (std::vector<double>{-400, 0, t}));
        EXPECT_EQ(pointOf(lines[2 * i + 1].b), (std::vector<double>{400, 0, t}));
        EXPECT_EQ(lines[2 * i].color, (std::array<float, 4>{0.4f, 0.4f, 0.4f, 0.8f}));
        EXPECT_EQ(lines[2 * i].width, 1.0f);
    }
    // The focused camera's target is the marker: x, z and y axes through it.
    EXPECT_EQ(pointOf(lines[10].a), (std::vector<double>{-1000000, 0, 100}));
    EXPECT_EQ(pointOf(lines[11].b), (std::vector<double>{50, 0, 1000000}));
    EXPECT_EQ(pointOf(lines[12].a), (std::vector<double>{50, -1000000, 100}));
    EXPECT_EQ(lines[12].color, (std::array<float, 4>{0.1f, 0.2f, 0.1f, 0.4f}));
    EXPECT_EQ(lines[10].width, 1.5f);
    // The frustum is the camera's own: eye to target, then the corners of the picture on the focal
    // plane, 1024 in front of the eye along the view, then the edges to the eye.
    EXPECT_EQ(pointOf(lines[13].a), (std::vector<double>{-200, -300, -1024}));
    EXPECT_EQ(pointOf(lines[13].b), (std::vector<double>{50, 0, 100}));
    const auto corners = Effect::CameraControl::frustumCorners(kWidth, kHeight, own);
    const Vector4 eye{own.eye[0], own.eye[1], own.eye[2], 1.0f};
    const double aim[3] = {250.0, 300.0, 1124.0};
    const double aimLength = std::sqrt(aim[0] * aim[0] + aim[1] * aim[1] + aim[2] * aim[2]);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pointOf(lines[14 + i].a), pointOf(corners[i]));
        EXPECT_EQ(pointOf(lines[14 + i].b), pointOf(corners[(i + 1) % 4]));
        EXPECT_EQ(pointOf(lines[18 + i].a), pointOf(corners[i]));
        EXPECT_EQ(pointOf(lines[18 + i].b), pointOf(eye));
        EXPECT_EQ(lines[18 + i].width, 1.5f);
        const double d[3] = {corners[i].x - eye.x, corners[i].y - eye.y, corners[i].z - eye.z};
        EXPECT_NEAR((d[0] * aim[0] + d[1] * aim[1] + d[2] * aim[2]) / aimLength, 1024.0, 1e-2) << "corner " << i;
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]),
                    std::sqrt(1024.0 * 1024.0 + 320.0 * 320.0 + 180.0 * 180.0), 1e-2)
            << "corner " << i;
    }
    // Seen through the own camera, the corners are the picture's corners.
    const auto ownMatrix = Effect::CameraControl::cameraMatrix(own, kWidth, kHeight);
    const double pixels[4][2] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector4 clip = Platform::Math::transform(corners[i], ownMatrix);
        EXPECT_NEAR((clip.x / clip.w + 1.0f) * kWidth / 2.0f, pixels[i][0], 1e-2) << "corner " << i;
        EXPECT_NEAR((1.0f - clip.y / clip.w) * kHeight / 2.0f, pixels[i][1], 1e-2) << "corner " << i;
    }
    // The faces: three dark, the bottom one light, all from the eye.
    const auto faces = Effect::CameraControl::frustumTriangles(kWidth, kHeight, own);
    for (std::size_t i = 0; i < 12; i += 3) {
        EXPECT_EQ((std::vector<double>{faces[i].x, faces[i].y, faces[i].z}), pointOf(eye));
        EXPECT_EQ(faces[i].a, 0.3f);
        EXPECT_EQ(faces[i].r, i == 9 ? 1.0f : 0.0f);
    }
    EXPECT_EQ((std::vector<double>{faces[10].x, faces[10].y, faces[10].z}), pointOf(corners[2]));

    // Without the free view: the own view, no frustum; not focused: no marker.
    GuideRun plain(true, false);
    place(plain);
    plain.setUp();
    EXPECT_EQ(numbers(plain.camera->getViewProjectionMatrix(plain.context)), numbers(ownMatrix));
    EXPECT_EQ(plain.camera->guideLines(plain.context).size(), 10u);

    // Grid off; a step of 0 (from a scene file) draws no grid instead of never ending.
    GuideRun bare(false, false);
    bare.setUp();
    EXPECT_TRUE(bare.camera->guideLines(bare.context).empty());
    GuideRun zero(true, false);
    zero.scene.view.gridStep = 0.0f;
    zero.setUp();
    EXPECT_TRUE(zero.camera->guideLines(zero.context).empty());

    // A render without handles (output, playback) has neither guides nor free view.
    GuideRun output(true, true);
    place(output);
    output.context.anchors = nullptr;
    output.camera->controlVideo(output.context);
    EXPECT_TRUE(output.camera->guideLines(output.context).empty());
    EXPECT_EQ(numbers(output.camera->getViewProjectionMatrix(output.context)), numbers(ownMatrix));
}

// The guide shader over a whole 8 x 8 frame: u across x, v down y, all at depth z.
struct GuideDraw {
    std::string name;
    Pixel color;
    float z;
    // Per pixel: the opaque depth, the translucent depth and layer.
    std::function<float(int, int)> depth;
    float layerDepth;
    Pixel layer;
};

float outside(float t)
{
    return std::max(t, 1.0f) - 1.0f - std::min(t, 0.0f);
}

struct GuideResult {
    Image frame, depth, layer, layerDepth;
};

GuideResult guideReference(const GuideDraw& row, const Image& content, const Image& depth)
{
    GuideResult r{content, depth, filled(8, 8, row.layer), filled(8, 8, {row.layerDepth, 0, 0, 0})};
    const float step = 1.0f / 8.0f;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const float u = (x + 0.5f) / 8.0f;
            const float v = (y + 0.5f) / 8.0f;
            const float su = outside(u - step) + outside(u + step) + 2.0f * outside(u);
            const float sv = outside(v - step) + outside(v + step) + 2.0f * outside(v);
            const float coverage = std::max(0.0f, 1.0f - std::fabs(sv - su));
            const float d = depth.at(x, y)[0];
            float o = 1.0f;
            if (d > 0.0f) {
                o = 51.2f / d - 51.2f / row.z + 0.5f;
                if (o <= 0.0f) {
                    continue;
                }
            }
            const Pixel c = ShaderTest::scale(row.color, coverage * (1.0f - std::clamp(row.z * 1e-6f, 0.0f, 1.0f)));
            Pixel out = c;
            if (o < 1.0f) {
                out = ShaderTest::scale(c, o);
            } else if (c[3] < 0.99f) {
                if (c[3] < 0.001f) {
                    continue;
                }
                Pixel& t = r.layer(x, y);
                if (row.z >= r.layerDepth(x, y)[0]) {
                    r.layerDepth(x, y)[0] = row.z;
                    for (std::size_t k = 0; k < 4; ++k) {
                        t[k] = t[k] * (1.0f - c[3]) + c[k];
                    }
                } else {
                    for (std::size_t k = 0; k < 4; ++k) {
                        t[k] = c[k] * (1.0f - t[3]) + t[k];
                    }
                }
                continue;
            } else {
                if (r.layerDepth(x, y)[0] < row.z) {
                    r.layerDepth(x, y)[0] = row.z;
                    r.layer(x, y) = {0, 0, 0, 0};
                }
                r.depth(x, y)[0] = row.z;
            }
            Pixel& f = r.frame(x, y);
            for (std::size_t k = 0; k < 4; ++k) {
                f[k] = out[k] + f[k] * (1.0f - out[3]);
            }
        }
    }
    return r;
}

TEST(CameraGuideShaderTest, LinesAreHiddenFadedOrKeptTranslucentByThePresetPictures)
{
    // The plane z = 0 under the default camera (depth 0.05, distance 1024); 0 is nothing drawn.
    const auto stripes = [](int x, int) { return x % 4 == 0 ? 0.0f : 0.05f; };
    const float behind = 1024.0f / (20.0f * 1024.3f);  // 0.3 behind the surface: faded
    const float hidden = 1024.0f / (20.0f * 1025.0f);  // 1 behind: hidden
    const float front = 1024.0f / (20.0f * 1000.0f);
    const std::vector<GuideDraw> rows = {
        {"opaque in front", {0.4f, 0.4f, 0.4f, 1.0f}, front, stripes, 0.0f, {0, 0, 0, 0}},
        {"opaque drops a translucent layer behind it", {0.2f, 0.6f, 0.2f, 1.0f}, front, stripes, 0.04f,
         {0.1f, 0.1f, 0.3f, 0.5f}},
        {"opaque half a unit behind fades", {1.0f, 1.0f, 1.0f, 1.0f}, behind, stripes, 0.0f, {0, 0, 0, 0}},
        {"hidden a unit behind", {1.0f, 0.5f, 0.5f, 1.0f}, hidden, [](int, int) { return 0.05f; }, 0.0f,
         {0, 0, 0, 0}},
        {"translucent over the layer", {0.4f, 0.4f, 0.4f, 0.8f}, front, stripes, 0.04f, {0.1f, 0.1f, 0.3f, 0.5f}},
        {"translucent under a nearer layer", {0.15f, 0.15f, 0.4f, 0.4f}, front, stripes, 0.06f,
         {0.3f, 0.1f, 0.1f, 0.5f}},
    };
    d3d();
    Effect::CameraControl::CommonResource guide;
    auto& s = ShaderTest::set();
    const Image content = ShaderTest::fixture(7, 8, 8);
    for (const GuideDraw& row : rows) {
        auto target = frame(content);
        const Image depth = exact(8, 8, [&](int x, int y) { return Pixel{row.depth(x, y), 0, 0, 0}; });
        preset(target->getDepthBuffer()->texture, depth);
        preset(target->getTransparentDepthBuffer()->texture, filled(8, 8, {row.layerDepth, 0, 0, 0}));
        preset(target->getTransparentBuffer()->texture, filled(8, 8, row.layer));
        const Media::XYZ_UV strip[4] = {{-1, 1, row.z, 0, 0, 1, 1},
                                        {-1, -1, row.z, 0, 1, 1, 1},
                                        {1, 1, row.z, 1, 0, 1, 1},
                                        {1, -1, row.z, 1, 1, 1, 1}};
        {
            auto& service = d3d();
            auto& resources = ShaderTest::shared();
            Platform::Gpu::ContextScope scope(*service.device);
            auto& gpu = *service.context;
            bindTarget(*target, 1);
            gpu.updateSubresource(guide.color, row.color.data());
            gpu.psSetConstantBuffer(0, guide.color);
            service.bindBlendState(resources.blendStates.state(0), nullptr);
            service.bindRasterizerState(resources.rasterizerStates.state(0));
            service.bindVertexShader(s.lineVertexShader.shader);
            gpu.iaSetInputLayout(s.lineVertexShader.inputLayout);
            service.bindPixelShader(guide.guide.shader);
            Media::VertexBufferCommon buffer(4, Platform::Gpu::kTopologyTriangleStrip, sizeof(Media::XYZ_UV));
            buffer.create(strip, 4, sizeof(Media::XYZ_UV));
            service.drawVertexBuffer(buffer);
            gpu.iaSetVertexBuffer(nullptr, 0, 0);
            unbindTarget();
        }
        const GuideResult want = guideReference(row, content, depth);
        ShaderTest::expectNear(readBack(*target), want.frame, row.name + " frame", 3e-3f);
        ShaderTest::expectNear(readTexture(target->getDepthBuffer()->texture), want.depth, row.name + " depth", 1e-6f);
        ShaderTest::expectNear(readTexture(target->getTransparentBuffer()->texture), want.layer, row.name + " layer",
                               3e-3f);
        ShaderTest::expectNear(readTexture(target->getTransparentDepthBuffer()->texture), want.layerDepth,
                               row.name + " layer depth", 1e-6f);
    }
}

}  // namespace
