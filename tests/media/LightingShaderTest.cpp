// The 3D object frame passes against CPU references on 8 x 8 frames: deferred lighting
// (GGX terms, binomial shadow filter, the map filtered beforehand), the transparent resolve and
// the two depth-of-field shaders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ObjectShaderSupport.h"

namespace lighting_shader_test {

namespace {

using namespace ObjectTest;
using ShaderTest::made;

// The lighting constant buffer as its user makes it (912 bytes).
struct LightingConstant {
    // One matrix per light, transposed against the row-vector form that the CPU side uses;
    // shadowReference turns it back.
    float projection[8][4][4] = {};
    Media::RenderBuffer::Light source[8] = {};
    std::int32_t lightNum = 0;
    float ambient[3] = {};
};
// The shader reads this block by byte offset, so these checks stop the build if a member moves.
// Eight matrices take 512 bytes, a light's colour lies 16 bytes into its 48, and 512 + 8 * 48 =
// 896 is where lightNum starts.
static_assert(sizeof(LightingConstant) == 912);
static_assert(offsetof(LightingConstant, source) + offsetof(Media::RenderBuffer::Light, col) == 528);
static_assert(offsetof(LightingConstant, lightNum) == 896 && offsetof(LightingConstant, ambient) == 900);

// The reference calculates in double, so its own rounding stays far below the tolerances of the
// comparisons.
struct Vec {
    double x = 0, y = 0, z = 0;
};

double dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec add(const Vec& a, const Vec& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// The vertex lists' rule: a zero vector stays zero.
Vec normalisedOrZero(const Vec& v)
{
    const double length = std::sqrt(dot(v, v));
    return length == 0 ? Vec{} : Vec{v.x / length, v.y / length, v.z / length};
}

double saturate(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// The view ray the full-frame quad carries in NORMAL, affine over the screen so that both
// triangles interpolate it alike: (0.4 x, 0.3 y, 1) at normalised device coordinates (x, y).
Vec rayAt(double xn, double yn)
{
    return {0.4 * xn, 0.3 * yn, 1.0};
}

const int kSize = 8;

// The shadow map's light-space transform of a frame pixel (x, y, depth, 1), for row vectors;
// the last column scales w so that the divide matters.
Matrix shadowMatrix()
{
    // The factor 1.25 cancels in the divide by w. Pixel centre (0.5, 0.5) gives x = 0.2 * 0.5 -
    // 0.75 = -0.65 and y = 0.69, so it reads the map at u = 0.175, v = 0.845. Centre 7.5 gives u =
    // 0.875, v = 0.075, so the frame stays inside the map. Depths from 0.3 to 0.7 become 0.32 to
    // 0.68, the range in which the map's values lie.
    Matrix m{};
    m[0][0] = 0.2 * 1.25;
    m[1][1] = -0.22 * 1.25;
    m[2][2] = 0.9 * 1.25;
    m[3][0] = -0.75 * 1.25;
    m[3][1] = 0.8 * 1.25;
    m[3][2] = 0.05 * 1.25;
    m[3][3] = 1.25;
    return m;
}

struct LightingScene {
    Image normals;
    Image depth;
    // Indexed by the light's number, so lights that cast no shadow have an entry as well.
    std::vector<Image> shadowMaps;  // one per light
    LightingConstant constant;
};

Image normalFixture()
{
    return made(kSize, kSize, [](int x, int y) {
        // A negative w marks a pixel without geometry. The pattern hits 10 of the 64 pixels, and
        // the background has to show through there.
        if ((x + 3 * y) % 7 == 0) {
            return Pixel{0, 0, 0, -1};  // nothing drawn there
        }
        if (x == 5 && y == 2) {
            return Pixel{0, 0, 0, 0.5f};  // a zero normal
        }
        // These normals are not of unit length on purpose of the formula: the reference normalises
        // them before use, so a pass that skipped that step would differ. The w channel carries
        // the shine, from 0 to 0.8.
        const float nx = -0.6f + 0.17f * static_cast<float>(x);
        const float ny = 0.5f - 0.13f * static_cast<float>(y);
        const float nz = -0.8f + 0.05f * static_cast<float>((x * y) % 5);
        const float shine = 0.1f * static_cast<float>((x + y) % 9);
        return Pixel{nx, ny, nz, shine};
    });
}

Image depthFixture()
{
    Image depth = filled(kSize, kSize, {0, 0, 0, 0});
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            depth(x, y)[0] = 0.3f + 0.05f * static_cast<float>((x * 3 + y * 5) % 9);
        }
    }
    return depth;
}

Image shadowFixture(int seed)
{
    Image map = filled(kSize, kSize, {0, 0, 0, 0});
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The first channel is a mean depth between 0.3 and 0.66, the second the mean of its
            // square, which is the squared mean plus a variance of at most 0.006. The seed shifts
            // both patterns, so reading another light's map gives other values.
            const float m = 0.3f + 0.06f * static_cast<float>((x * 2 + y + seed) % 7);
            map(x, y) = {m, m * m + 0.002f * static_cast<float>((x + seed) % 4), 0, 0};
        }
    }
    return map;
}

Media::RenderBuffer::Light light(int type, Vec direction, const Pixel& col)
{
    Media::RenderBuffer::Light l;
    l.type = type;
    // The reference uses pos as the direction to the light without normalising it, so it has to be
    // of unit length here. It reads neither range nor depth.
    const Vec d = normalisedOrZero(direction);
    l.pos[0] = static_cast<float>(d.x);
    l.pos[1] = static_cast<float>(d.y);
    l.pos[2] = static_cast<float>(d.z);
    std::memcpy(l.col, col.data(), sizeof l.col);
    l.range = 100.0f;
    l.depth = 3.0f;
    return l;
}

// The shadow factor of light i at the pixel centre (px, py): binomial 5 x 5 moments through
// sampler 7 (white outside the map), then the variance bound.
double shadowReference(const LightingScene& scene, int i, double px, double py, double depth)
{
    Matrix m{};
    for (std::size_t r = 0; r < 4; ++r) {
        for (std::size_t c = 0; c < 4; ++c) {
            m[c][r] = scene.constant.projection[i][r][c];  // stored transposed
        }
    }
    const auto q = apply({px, py, depth, 1.0}, m);
    // Divides by w, then maps -1..1 to 0..1. The v axis is not flipped here; the negative y scale
    // in shadowMatrix already turns it.
    const double u = q[0] / q[3] * 0.5 + 0.5;
    const double v = q[1] / q[3] * 0.5 + 0.5;
    const double t = q[2] / q[3];
    const Image& map = scene.shadowMaps[static_cast<std::size_t>(i)];
    // The row sums to 16, so the product of two weights is divided by 256 and the 25 weights sum
    // to 1.
    const double w[5] = {1, 4, 6, 4, 1};
    double mean = 0;
    double square = 0;
    for (int b = -2; b <= 2; ++b) {
        for (int a = -2; a <= 2; ++a) {
            // Reads past the edge give moments of 1, the farthest depth, so that places outside
            // the map count as lit instead of shadowed.
            const Pixel s = bilinearBorder(map, u + a / static_cast<double>(map.width),
                                           v + b / static_cast<double>(map.height), {1, 1, 1, 1});
            const double weight = w[a + 2] * w[b + 2] / 256.0;
            mean += s[0] * weight;
            square += s[1] * weight;
        }
    }
    // Nearer to the light than the mean occluder: fully lit. The bound below holds only for depths
    // at or behind the mean, so this test has to come first.
    if (t < mean) {
        return 1.0;
    }
    // The variance is taken from the filtered moments. The 0.0001 keeps it above zero where the
    // map is flat, or else t equal to the mean would divide zero by zero. With a variance of 0.01
    // and t 0.1 behind the mean, the factor is 0.01 / (0.01 + 0.01) = 0.5.
    const double variance = std::clamp(square - mean * mean + 0.0001, 0.0, 1.0);
    return variance / (variance + (t - mean) * (t - mean));
}

// The light map at a pixel, or nothing (the background stays) where the normal's w is negative.
bool lightingReference(const LightingScene& scene, int x, int y, Pixel& out)
{
    const Pixel n4 = scene.normals.at(x, y);
    // The caller's pixel is left untouched in this case, so it must hold the background colour
    // beforehand.
    if (n4[3] < 0) {
        return false;
    }
    const double px = x + 0.5;
    const double py = y + 0.5;
    const Vec N = normalisedOrZero({n4[0], n4[1], n4[2]});
    // The pixel centre becomes device coordinates with y pointing up: pixel (0, 0) lies at
    // (-0.875, 0.875).
    const Vec V = normalisedOrZero(rayAt(px / kSize * 2 - 1, 1 - py / kSize * 2));
    // Shine is turned into squared roughness, and squared once more for the GGX terms: shine 0.5
    // gives r = 0.25 and a2 = 0.0625, while shine 0 gives 1 for both.
    const double r = (1 - n4[3]) * (1 - n4[3]);
    const double a2 = r * r;
    const auto& c = scene.constant;
    // Ambient light fills the colour channels only; alpha starts at 0 and grows with the lights
    // alone.
    double result[4] = {c.ambient[0], c.ambient[1], c.ambient[2], 0};
    // The array holds eight lights, so a larger lightNum is cut down before it is used as a bound.
    for (int i = 0; i < std::min(c.lightNum, 8); ++i) {
        const auto& l = c.source[i];
        if (l.type != 1 && l.type != 2) {
            continue;
        }
        const Vec L{l.pos[0], l.pos[1], l.pos[2]};
        const Vec H = normalisedOrZero(add(V, L));
        // Schlick's approximation: 0.04 when looking along the half vector, rising to 1 at grazing
        // angles.
        const double F = 0.04 + 0.96 * std::pow(1 - saturate(dot(H, L)), 5);
        const double NL = saturate(dot(N, L));
        const double NH = saturate(dot(N, H));
        const double NV = saturate(dot(N, V));
        const double spread = NH * NH * (a2 - 1) + 1;
        // The usual division by pi is absent here, as it is from the diffuse share below. At a2 =
        // 1 the spread is 1 and D is 1 for any angle.
        const double D = a2 / (spread * spread);
        // The small constant in the divisor matters when NL and NV are both 0, where the fraction
        // would otherwise divide by zero.
        const double Vis
            = 0.5 / (NL * std::sqrt(NV * NV * (1 - a2) + a2) + NV * std::sqrt(NL * NL * (1 - a2) + a2) + 0.00001);
        // Light that is not reflected, 1 - F, goes into the diffuse share. NL scales both shares,
        // so a surface facing away gets nothing from this light.
        double k = NL * (D * Vis * F + (1 - F));
        if (l.type == 2) {
            // The shadow scales this one light only. Ambient light and the other lights are
            // unaffected.
            k *= shadowReference(scene, i, px, py, scene.depth.at(x, y)[0]);
        }
        for (std::size_t ch = 0; ch < 4; ++ch) {
            result[ch] += l.col[ch] * k;
        }
    }
    out = {static_cast<float>(result[0]), static_cast<float>(result[1]), static_cast<float>(result[2]),
           static_cast<float>(result[3])};
    return true;
}

// The values differ from one another and from the ambient colour, so an untouched pixel can be
// told from a lit one in each channel.
const Pixel kBackground{0.9f, 0.8f, 0.7f, 0.6f};

// Draws the lighting pass over an 8 x 8 frame through the shared 40-byte quad and returns the frame.
Image drawLighting(const LightingScene& scene)
{
    auto& service = d3d();
    auto& resources = ShaderTest::shared();
    auto& s = *resources.set;
    // The frame is filled with the background first, because pixels without a normal are expected
    // to keep what was there.
    auto target = frame(filled(kSize, kSize, kBackground));
    auto normals = std::make_unique<Media::ResourceBuffer>(kSize, kSize, Platform::Gpu::kFormatRgba16Float);
    normals->createTexture2D();
    preset(normals->texture, scene.normals);
    auto depth = std::make_unique<Media::ResourceBuffer>(kSize, kSize, Platform::Gpu::kFormatR32Float);
    depth->createTexture2D();
    preset(depth->texture, scene.depth);
    // Each map through the two filter passes, as its user binds it: the reference takes the 25
    // reads of the plain map.
    std::vector<std::unique_ptr<Media::ResourceBuffer>> maps;
    const auto replace = resources.blendStates.state(4);
    for (const Image& m : scene.shadowMaps) {
        Media::ResourceBuffer plain(kSize, kSize, Platform::Gpu::kFormatRg32Float);
        preset(plain.texture, m);
        // Each pass widens its output by four texels, two on either side, since the five-tap
        // filter still has an effect that far outside the map. The 8 x 8 map becomes 12 x 8 and
        // then 12 x 12. The plain and half-filtered maps live for one turn of the loop; the
        // finished one is kept in maps until the draw is over.
        Media::ResourceBuffer across(kSize + 4, kSize, Platform::Gpu::kFormatRg32Float);
        s.shadowMomentsXShader.draw(across, plain, replace);
        maps.push_back(std::make_unique<Media::ResourceBuffer>(kSize + 4, kSize + 4, Platform::Gpu::kFormatRg32Float));
        s.shadowMomentsYShader.draw(*maps.back(), across, replace);
    }
    const auto constant = ShaderTest::constantsOf(scene.constant);

    // The full-frame quad with the view ray at its corners, written into the shared buffer.
    auto corner = [](float xn, float yn) {
        const Vec ray = rayAt(xn, yn);
        return Media::XYZ_UV_NORM{xn, yn, 0, static_cast<float>(ray.x), static_cast<float>(ray.y),
                                  static_cast<float>(ray.z), 0, 0, 1, 0};
    };
    // The corners run clockwise from the top left. The view ray travels in the normal's place and
    // is interpolated over the quad, so it must match rayAt, which the reference evaluates per
    // pixel.
    const Media::XYZ_UV_NORM quad[4] = {corner(-1, 1), corner(1, 1), corner(1, -1), corner(-1, -1)};
    s.normalQuadBuffer.writeQuad(0, quad);
    // The new corners have to be uploaded before the draw, since the buffer is shared and may hold
    // another test's quad.
    s.normalQuadBuffer.update();

    Platform::Gpu::ContextScope scope(*service.device);
    auto& context = *service.context;
    service.setRenderTarget(*target);
    context.psSetConstantBuffer(0, constant);
    normals->createShaderResourceView();
    depth->createShaderResourceView();
    context.psSetShaderResource(0, normals->shaderResourceView);
    context.psSetShaderResource(1, depth->shaderResourceView);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        maps[i]->createShaderResourceView();
        // Slot 0 holds the normals, slot 1 the depth, and the map of light i goes to slot 2 + i.
        context.psSetShaderResource(static_cast<std::uint32_t>(2 + i), maps[i]->shaderResourceView);
    }
    service.bindPixelSampler0(resources.samplerStates.state(7));
    service.bindBlendState(resources.blendStates.state(4), nullptr);
    service.bindRasterizerState(resources.rasterizerStates.state(0));
    service.bindVertexShader(s.lightingVertexShader.shader);
    context.iaSetInputLayout(s.lightingVertexShader.inputLayout);
    service.bindPixelShader(s.lightingPixelShader.shader);
    service.drawVertexBuffer(s.normalQuadBuffer);
    context.iaSetVertexBuffer(nullptr, 0, 0);
    // Ten slots cover the normals, the depth and eight maps. They are cleared because the textures
    // die when this function returns, and the target is released so that it can be read back.
    for (std::uint32_t slot = 0; slot < 10; ++slot) {
        context.psSetShaderResource(slot, nullptr);
    }
    context.setRenderTarget(nullptr);
    return readBack(*target);
}

LightingScene baseScene()
{
    LightingScene scene;
    scene.normals = normalFixture();
    scene.depth = depthFixture();
    for (int i = 0; i < 8; ++i) {
        scene.shadowMaps.push_back(shadowFixture(i));
        // The lights share one transform but have different maps, so a mixed-up map shows in the
        // result.
        storeTransposed(scene.constant.projection[i], shadowMatrix());
    }
    scene.constant.ambient[0] = 0.25f;
    scene.constant.ambient[1] = 0.2f;
    scene.constant.ambient[2] = 0.15f;
    return scene;
}

void expectLighting(const LightingScene& scene, const std::string& what)
{
    Image got = drawLighting(scene);
    int lit = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            Pixel want = kBackground;
            // The background is kept where the reference returns false, so undrawn pixels are
            // compared as well.
            lit += lightingReference(scene, x, y, want) ? 1 : 0;
            expectPixelNear(got(x, y), want, what + " pixel " + std::to_string(x) + "," + std::to_string(y), 3e-3f);
        }
    }
    // Guards the fixture against being mostly background, which would leave little to compare.
    // With normalFixture, 54 of the 64 pixels are lit.
    EXPECT_GT(lit, 40);
}

TEST(LightingShader, WithoutLightsEveryNormalGetsTheAmbientColourWithAlphaZero)
{
    LightingScene scene = baseScene();
    scene.constant.source[0] = light(1, {0, 0, -1}, {1, 1, 1, 1});  // beyond lightNum 0: unread
    scene.constant.lightNum = 0;
    Image got = drawLighting(scene);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool none = scene.normals.at(x, y)[3] < 0;
            // Written out instead of taken from lightingReference, so this test checks the ambient
            // path independently of it.
            const Pixel want = none ? kBackground : Pixel{0.25f, 0.2f, 0.15f, 0.0f};
            expectPixelNear(got(x, y), want, "pixel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

TEST(LightingShader, DirectionalLightsAddTheGgxTerms)
{
    LightingScene scene = baseScene();
    scene.constant.source[0] = light(1, {0.3, -0.5, -0.8}, {0.8f, 0.7f, 0.6f, 0.5f});
    // The second light has another direction, colour and alpha, so leaving out either one or using
    // one twice changes the sum.
    scene.constant.source[1] = light(1, {-0.6, 0.2, -0.7}, {0.2f, 0.3f, 0.9f, 0.25f});
    scene.constant.lightNum = 2;
    expectLighting(scene, "two directional lights");
}

TEST(LightingShader, ShadowedLightsAreScaledByTheFilteredShadowMap)
{
    LightingScene scene = baseScene();
    // Lights 0 and 2 cast shadows and light 1 does not. The map must therefore be picked by the
    // light's number, not by counting the shadowed lights.
    scene.constant.source[0] = light(2, {0.3, -0.5, -0.8}, {0.8f, 0.7f, 0.6f, 0.5f});
    scene.constant.source[1] = light(1, {-0.6, 0.2, -0.7}, {0.2f, 0.3f, 0.9f, 0.25f});
    scene.constant.source[2] = light(2, {0.0, 0.6, -0.8}, {0.5f, 0.5f, 0.2f, 1.0f});
    scene.constant.lightNum = 3;
    // Some pixels lie in front of the map's mean depth (lit), others behind it (variance bound).
    int lit = 0;
    int shaded = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double f = shadowReference(scene, 2, x + 0.5, y + 0.5, scene.depth.at(x, y)[0]);
            // The exact comparison works because the lit branch returns the constant 1.0. A value
            // below 0.9 can only come from the variance bound.
            lit += f == 1.0 ? 1 : 0;
            shaded += f < 0.9 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 5);
    EXPECT_GT(shaded, 5);
    expectLighting(scene, "shadowed lights");
}

TEST(LightingShader, OtherTypesAndLightsPastEightAddNothing)
{
    LightingScene scene = baseScene();
    // The colour 5 is far above the tolerance, so even a slight contribution from an unknown type
    // would fail the comparison.
    scene.constant.source[0] = light(3, {0.3, -0.5, -0.8}, {5, 5, 5, 5});
    scene.constant.source[1] = light(0, {0.3, -0.5, -0.8}, {5, 5, 5, 5});
    for (int i = 2; i < 8; ++i) {
        // Even numbers become plain directional lights and odd ones shadowed, so the slots up to
        // the last light are put to use.
        scene.constant.source[i] = light(i % 2 == 0 ? 1 : 2, {0.1 * i, -0.3, -0.9}, {0.05f, 0.04f, 0.03f, 0.1f});
    }
    scene.constant.lightNum = 12;  // at most eight are read
    expectLighting(scene, "types 3 and 0 with six more lights, lightNum 12");
}

// Mend: normalize() of a zero normal is NaN; the lighting pass keeps it zero, so the pixel
// receives the ambient light only. (llvmpipe's saturate turns a NaN dot product into 0, so here
// the NaN would not show; the normal set's test sees the zero stored in the normal buffer.)
TEST(LightingShader, ZeroNormalReceivesAmbientLightOnly)
{
    LightingScene scene = baseScene();
    scene.normals = filled(kSize, kSize, {0, 0, 0, 0.5f});
    scene.normals(0, 0) = {0, 0, 0, -1};
    scene.constant.source[0] = light(1, {0.3, -0.5, -0.8}, {0.8f, 0.7f, 0.6f, 0.5f});
    scene.constant.source[1] = light(2, {0.0, 0.6, -0.8}, {0.5f, 0.5f, 0.2f, 1.0f});
    // With a zero normal, NL is 0 for both lights, so each adds nothing to colour or alpha and the
    // plain ambient colour remains.
    scene.constant.lightNum = 2;
    Image got = drawLighting(scene);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Pixel want = x == 0 && y == 0 ? kBackground : Pixel{0.25f, 0.2f, 0.15f, 0.0f};
            expectPixelNear(got(x, y), want, "pixel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

// ---- The transparent resolve ----

TEST(TransparentResolveShader, OutputsTheLayerOnlyInFrontOfTheOpaqueSurface)
{
    auto& resources = ShaderTest::shared();
    auto& s = *resources.set;
    // Larger depth values are nearer here. At pixel (1, 0) the surface has 0.1 and the layer 0.2,
    // so the layer shows; at (0, 1) both have 0.1, and equal depths keep the background.
    const Image depth
        = made(kSize, kSize, [](int x, int y) { return Pixel{0.1f * static_cast<float>((x + y) % 6), 0, 0, 0}; });
    const Image transparentDepth
        = made(kSize, kSize, [](int x, int y) { return Pixel{0.1f * static_cast<float>((2 * x + y) % 7), 0, 0, 0}; });
    const Image layer = ShaderTest::fixture(4, kSize, kSize);
    auto target = frame(filled(kSize, kSize, kBackground));
    // The three inputs belong to the target itself and are filled before it is bound for drawing.
    preset(target->getDepthBuffer()->texture, depth);
    preset(target->getTransparentDepthBuffer()->texture, transparentDepth);
    preset(target->getTransparentBuffer()->texture, layer);
    bindTarget(*target, 1);
    s.transparentResolveShader.drawRoutine(s.transparentResolveShader, resources.blendStates.state(4), nullptr);
    unbindTarget();
    Image got = readBack(*target);
    int shown = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool inFront = depth.at(x, y)[0] < transparentDepth.at(x, y)[0];
            shown += inFront ? 1 : 0;
            expectPixelNear(got(x, y), inFront ? layer.at(x, y) : kBackground,
                            "pixel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
    // Both outcomes must occur on more than 10 of the 64 pixels, otherwise one side of the
    // comparison would hardly be tested.
    EXPECT_GT(shown, 10);
    EXPECT_LT(shown, kSize * kSize - 10);
}

// ---- Depth of field ----

struct FocusConstant {
    // A distance, not a value from the depth buffer: the test passes 100, which is where depth
    // 0.512 lies (51.2 / 0.512).
    float focusDepth;
    // Scales the relative distance from the focus. It is also the radius that surfaces very far
    // away approach.
    float level;
};

TEST(FocusBlurRadiusShader, RadiusGrowsWithTheDistanceFromFocusUpTo64And65WhereNothingIsDrawn)
{
    struct Row {
        std::string name;
        float depth, transparentDepth, transparentAlpha;
        float radius;  // focus at distance 100, level 30
    };
    // Depth 0.8 lies at distance 64, so the radius is 36 / 64 * 30 = 16.875. Depth 51.2 lies at
    // distance 1 and would give 2970, which the cap cuts to 64. Depth 0 must not be passed in, as
    // it has no distance; its row states 65 directly.
    auto radius = [](float depth) {
        const double distance = 51.2 / depth;
        return static_cast<float>(std::min(std::abs((distance - 100.0) / distance) * 30.0, 64.0));
    };
    // The rows cover which depth is used. The layer counts when no opaque surface exists, however
    // faint it is, or when it is in front and dense enough: alpha 0.6 is, 0.4 is not. One more
    // than the cap, 65, marks a pixel where nothing was drawn.
    const std::vector<Row> table = {
        {"nothing drawn", 0, 0, 0, 65},
        {"only a transparent layer, faint", 0, 0.4f, 0.2f, radius(0.4f)},
        {"opaque in focus", 0.512f, 0, 0, 0},
        {"opaque nearer than the focus", 0.8f, 0, 0, radius(0.8f)},
        {"opaque farther than the focus", 0.2f, 0, 0, radius(0.2f)},
        {"a dense layer in front is used", 0.3f, 0.5f, 0.6f, radius(0.5f)},
        {"a faint layer in front is not", 0.3f, 0.5f, 0.4f, radius(0.3f)},
        {"a layer behind is not", 0.5f, 0.3f, 0.9f, radius(0.5f)},
        {"far away: the level itself", 0.0001f, 0, 0, radius(0.0001f)},
        {"very near: the 64 cap", 51.2f, 0, 0, 64},
    };
    auto& s = ShaderTest::set();
    auto& service = d3d();
    // An 8 x 8 frame, the rows repeated over its pixels.
    auto rowOf = [&table](int x, int y) -> const Row& {
        // The 64 pixels walk through the ten rows repeatedly, so each row is checked at several
        // positions.
        return table[static_cast<std::size_t>(y * kSize + x) % table.size()];
    };
    const Image depth = exact(kSize, kSize, [&](int x, int y) { return Pixel{rowOf(x, y).depth, 0, 0, 0}; });
    const Image transparentDepth
        = exact(kSize, kSize, [&](int x, int y) { return Pixel{rowOf(x, y).transparentDepth, 0, 0, 0}; });
    const Image transparent = made(kSize, kSize, [&](int x, int y) {
        const float a = rowOf(x, y).transparentAlpha;
        return Pixel{a * 0.5f, a * 0.5f, a * 0.5f, a};
    });
    std::vector<std::unique_ptr<Media::ResourceBuffer>> views;
    // The order of this list is the slot order used below: opaque depth, transparent depth,
    // transparent colour.
    for (const auto& [image, format] : {std::pair{&depth, Platform::Gpu::kFormatR32Float},
                                        std::pair{&transparentDepth, Platform::Gpu::kFormatR32Float},
                                        std::pair{&transparent, Platform::Gpu::kFormatRgba16Float}}) {
        views.push_back(std::make_unique<Media::ResourceBuffer>(kSize, kSize, format));
        views.back()->createTexture2D();
        preset(views.back()->texture, *image);
        views.back()->createShaderResourceView();
    }
    Media::ResourceBuffer target(kSize, kSize, Platform::Gpu::kFormatR32Float);
    target.createTexture2D();
    {
        Platform::Gpu::ContextScope scope(*service.device);
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            service.context->psSetShaderResource(slot, views[slot]->shaderResourceView);
        }
    }
    s.focusBlurRadiusShader.draw(target, ShaderTest::constantsOf(FocusConstant{100.0f, 30.0f}), nullptr);
    // The inputs are unbound before the views vector that owns them is destroyed.
    for (std::uint32_t slot = 0; slot < 3; ++slot) {
        service.context->psSetShaderResource(slot, nullptr);
    }
    const Image got = readBack(target);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Row& row = rowOf(x, y);
            // The tolerance grows with the radius, as float precision does: 0.001 at radius 0 and
            // about 0.0016 at 64.
            EXPECT_NEAR(got.at(x, y)[0], row.radius, 1e-3f + row.radius * 1e-5f) << row.name;
        }
    }
}

TEST(FocusBlurShader, BlursByTheRadiusWithTheNeighbourLimits)
{
    const Image tex = ShaderTest::fixture(9, kSize, kSize);
    // Radii: sharp pixels (below 1.05), small and large blurs, the 64 cap and the empty
    // background's 65, whose neighbours past 64 stand in with the centre colour.
    const float radii[kSize * kSize] = {
        0.5f, 1.0f, 1.04f, 1.05f, 2.0f, 3.0f,  4.5f,  0.0f, 6.0f, 8.0f, 12.0f, 20.0f, 30.0f, 45.0f, 64.0f, 65.0f,
        65.0f, 65.0f, 2.5f, 7.0f, 64.0f, 65.0f, 1.2f, 3.3f, 10.0f, 16.0f, 33.0f, 0.2f, 5.5f, 9.0f, 65.0f, 65.0f,
        1.5f, 2.2f, 65.0f, 65.0f, 65.0f, 40.0f, 3.0f, 1.0f, 0.7f, 18.0f, 26.0f, 31.0f, 65.0f, 4.0f, 6.5f, 2.8f,
        64.0f, 64.0f, 65.0f, 12.5f, 1.9f, 2.1f, 0.9f, 65.0f, 5.0f, 7.5f, 9.5f, 65.0f, 65.0f, 64.0f, 1.1f, 50.0f,
    };
    // The table is read row by row, so radii[y * 8 + x] belongs to pixel (x, y), and wide and
    // narrow blurs lie side by side.
    const Image blur = made(kSize, kSize, [&](int x, int y) { return Pixel{radii[y * kSize + x], 0, 0, 0}; });
    auto& resources = ShaderTest::shared();
    auto& s = *resources.set;
    auto& service = d3d();
    auto texture = ShaderTest::upload(tex);
    Media::ResourceBuffer radius(kSize, kSize, Platform::Gpu::kFormatR32Float);
    radius.createTexture2D();
    preset(radius.texture, blur);
    radius.createShaderResourceView();
    auto target = ShaderTest::upload(filled(kSize, kSize, kBackground));
    service.bindPixelSampler0(resources.samplerStates.state(1));
    {
        Platform::Gpu::ContextScope scope(*service.device);
        // The radius map goes into slot 1 before the draw, while the colour texture is passed to
        // draw itself. The slot is cleared afterwards because the map lives only as long as this
        // test.
        service.context->psSetShaderResource(1, radius.shaderResourceView);
    }
    s.focusBlurShader.draw(*target, *texture, nullptr);
    service.context->psSetShaderResource(1, nullptr);
    Image got = readBack(*target);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            expectPixelNear(got(x, y), focusBlurReference(tex, blur, x, y),
                            "pixel " + std::to_string(x) + "," + std::to_string(y) + " radius "
                                + std::to_string(radii[y * kSize + x]),
                            3e-3f);
        }
    }
}

}  // namespace

}  // namespace lighting_shader_test
