// The object shaders of Part 2.110, sets 0 to 3: start-up and reflection, placement and sampling,
// the blend formula, depth and transparency, normals and shadow maps.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ObjectShaderSupport.h"
#include "media/ShaderCompile.h"

namespace {

using namespace ObjectTest;
using ShaderTest::made;

Platform::Gpu::Shader::Reflection reflectionOf(const char* name)
{
    const Shaders::BuiltinShader* builtin = Shaders::findBuiltinShader(name);
    Platform::Gpu::Shader::Reflection reflection;
    if (builtin == nullptr) {
        ADD_FAILURE() << name << " not built";
        return reflection;
    }
    Media::ShaderCompile::getShaderReflection(reflection, builtin->blob, builtin->size);
    return reflection;
}

const Platform::Gpu::Shader::ConstantMember* memberOf(const Platform::Gpu::Shader::ConstantBuffer& buffer,
                                                      const std::string& name)
{
    for (const auto& m : buffer.members) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}

const Platform::Gpu::Shader::ConstantBuffer* bufferOf(const Platform::Gpu::Shader::Reflection& reflection,
                                                      std::uint32_t slot)
{
    for (const auto& b : reflection.constantBuffers) {
        if (b.slot == slot) {
            return &b;
        }
    }
    return nullptr;
}

TEST(ObjectShaders, StartUpLoadsTheTwentyOneShadersAndFourBuffers)
{
    auto& s = ShaderTest::set();
    Media::VertexShader* vertex[] = {&s.uvPlainVertexShader,     &s.uvDepthVertexShader,    &s.uvNormalVertexShader,
                                     &s.uvShadowVertexShader,    &s.colorPlainVertexShader, &s.colorDepthVertexShader,
                                     &s.colorNormalVertexShader, &s.colorShadowVertexShader, &s.lightingVertexShader};
    for (Media::VertexShader* v : vertex) {
        EXPECT_TRUE(v->shader && v->inputLayout);
    }
    Media::PixelShader* pixel[] = {&s.uvPlainPixelShader,    &s.uvDepthPixelShader,      &s.uvNormalPixelShader,
                                   &s.uvShadowPixelShader,   &s.colorPlainPixelShader,   &s.colorDepthPixelShader,
                                   &s.colorNormalPixelShader, &s.colorShadowPixelShader, &s.lightingPixelShader,
                                   &s.transparentResolveShader, &s.focusBlurRadiusShader, &s.focusBlurShader};
    for (Media::PixelShader* p : pixel) {
        EXPECT_TRUE(p->shader);
    }
    // The full-frame passes take the position-only quad.
    EXPECT_TRUE(static_cast<bool>(s.transparentResolveShader.drawRoutine));
    EXPECT_TRUE(static_cast<bool>(s.focusBlurRadiusShader.drawRoutine));
    EXPECT_TRUE(static_cast<bool>(s.focusBlurShader.drawRoutine));
    EXPECT_EQ(s.objectConstantBuffer->size(), 160u);
    EXPECT_EQ(s.lightProjectionBuffer->size(), 64u);
    EXPECT_EQ(s.colorQuadBuffer.vertexCount, 4u);
    EXPECT_EQ(s.colorQuadBuffer.stride, 28u);
    EXPECT_EQ(s.colorQuadBuffer.topology, 5u);
    EXPECT_EQ(s.normalQuadBuffer.vertexCount, 4u);
    EXPECT_EQ(s.normalQuadBuffer.stride, 40u);
    EXPECT_EQ(s.normalQuadBuffer.topology, 5u);
    // Made on first use by their users, not at start-up.
    EXPECT_FALSE(s.colorQuadBuffer.buffer);
    EXPECT_FALSE(s.normalQuadBuffer.buffer);
}

TEST(ObjectShaders, ConstantBuffersKeepThePartsLayout)
{
    for (const char* name : {"uvPlainVertexShader", "uvNormalVertexShader", "uvDepthPixelShader", "colorNormalPixelShader"}) {
        SCOPED_TRACE(name);
        const auto reflection = reflectionOf(name);
        const auto* constant = bufferOf(reflection, 0);
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(constant->name, "Constant");
        EXPECT_EQ(constant->size, 148u);  // 160 with the register's tail
        const std::pair<const char*, std::uint32_t> offsets[] = {
            {"projection", 0}, {"alpha", 64}, {"blend", 68}, {"normalWorld", 80}, {"shine", 144}};
        for (const auto& [member, offset] : offsets) {
            const auto* m = memberOf(*constant, member);
            ASSERT_NE(m, nullptr) << member;
            EXPECT_EQ(m->offset, offset) << member;
        }
    }
    for (const char* name : {"uvShadowVertexShader", "colorShadowVertexShader"}) {
        const auto reflection = reflectionOf(name);
        const auto* light = bufferOf(reflection, 1);
        ASSERT_NE(light, nullptr) << name;
        EXPECT_EQ(light->name, "lightProjection");
        EXPECT_EQ(light->size, 64u);
        ASSERT_NE(memberOf(*light, "lightProjection"), nullptr);
        EXPECT_NE(bufferOf(reflection, 0), nullptr) << name << " reads alpha from Constant";
    }
    // The lighting buffer: eight matrices, eight 48-byte light records whose second register is
    // `col` (528 + 48 i), then lightNum and ambient.
    const auto lighting = reflectionOf("lightingPixelShader");
    const auto* constant = bufferOf(lighting, 0);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->name, "Constant");
    EXPECT_EQ(constant->size, 912u);
    const auto* projection = memberOf(*constant, "projection");
    ASSERT_NE(projection, nullptr);
    EXPECT_EQ(projection->offset, 0u);
    EXPECT_EQ(projection->arraySize, 8u);
    EXPECT_EQ(projection->arrayStride, 64u);
    const auto* source = memberOf(*constant, "source");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->arraySize, 8u);
    EXPECT_EQ(source->arrayStride, 48u);
    EXPECT_EQ(source->matrixStride, 16u);
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(source->offset + i * source->arrayStride + 1 * source->matrixStride, 528 + 48 * i);
    }
    const auto* lightNum = memberOf(*constant, "lightNum");
    const auto* ambient = memberOf(*constant, "ambient");
    ASSERT_TRUE(lightNum && ambient);
    EXPECT_EQ(lightNum->offset, 896u);
    EXPECT_EQ(lightNum->baseType, Platform::Gpu::Shader::BaseType::Int);
    EXPECT_EQ(ambient->offset, 900u);
    EXPECT_EQ(ambient->vectorSize, 3u);

    const auto focus = reflectionOf("focusBlurRadiusShader");
    ASSERT_EQ(focus.constantBuffers.size(), 1u);
    EXPECT_EQ(focus.constantBuffers[0].name, "constant0");
    EXPECT_EQ(memberOf(focus.constantBuffers[0], "focusDepth")->offset, 0u);
    EXPECT_EQ(memberOf(focus.constantBuffers[0], "level")->offset, 4u);
}

TEST(ObjectShaders, BindingsAndRasterizerOrderedSlotsFollowThePart)
{
    using Kind = Platform::Gpu::Shader::BindingKind;
    struct Expected {
        const char* shader;
        std::vector<std::pair<std::string, std::uint32_t>> textures;
        std::vector<std::pair<std::string, std::uint32_t>> ordered;
    };
    const std::vector<Expected> table = {
        {"uvPlainPixelShader", {{"texture0", 0}, {"frameBuffer", 1}}, {}},
        {"colorPlainPixelShader", {{"frameBuffer", 1}}, {}},
        {"uvDepthPixelShader",
         {{"texture0", 0}, {"frameBuffer", 1}},
         {{"depthBuffer", 1}, {"transparentBuffer", 2}, {"transparentDepthBuffer", 3}}},
        {"colorNormalPixelShader",
         {{"frameBuffer", 1}},
         {{"depthBuffer", 1},
          {"transparentBuffer", 2},
          {"transparentDepthBuffer", 3},
          {"normalBuffer", 4},
          {"normalTransparentBuffer", 5}}},
        {"uvNormalPixelShader",
         {{"texture0", 0}, {"frameBuffer", 1}},
         {{"depthBuffer", 1},
          {"transparentBuffer", 2},
          {"transparentDepthBuffer", 3},
          {"normalBuffer", 4},
          {"normalTransparentBuffer", 5}}},
        {"uvShadowPixelShader", {{"texture0", 0}}, {{"depthBuffer", 0}}},
        {"colorShadowPixelShader", {}, {{"depthBuffer", 0}}},
        {"transparentResolveShader",
         {},
         {{"depthBuffer", 1}, {"transparentBuffer", 2}, {"transparentDepthBuffer", 3}}},
        {"lightingPixelShader",
         {{"normalBuffer", 0}, {"depthBuffer", 1}, {"shadow0", 2}, {"shadow7", 9}},
         {}},
        {"focusBlurRadiusShader", {{"depthBuffer", 0}, {"transparentDepthBuffer", 1}, {"transparentBuffer", 2}}, {}},
        {"focusBlurShader", {{"tex", 0}, {"blur", 1}}, {}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.shader);
        const auto reflection = reflectionOf(row.shader);
        auto find = [&](const std::string& name, Kind kind) -> std::optional<std::uint32_t> {
            for (const auto& b : reflection.bindings) {
                if (b.name == name && b.kind == kind) {
                    return b.slot;
                }
            }
            return std::nullopt;
        };
        for (const auto& [name, slot] : row.textures) {
            EXPECT_EQ(find(name, Kind::Texture), std::optional<std::uint32_t>(slot)) << name;
        }
        std::vector<std::uint32_t> slots;
        for (const auto& [name, slot] : row.ordered) {
            EXPECT_EQ(find(name, Kind::UnorderedAccess), std::optional<std::uint32_t>(slot)) << name;
            slots.push_back(slot);
        }
        EXPECT_EQ(reflection.rasterizerOrderedSlots, slots);
    }
    EXPECT_TRUE(reflectionOf("focusBlurShader").bindings.size() == 3);  // ss, tex, blur
}

TEST(ObjectShaders, VertexInputsFollowTheRecordsAndSkipTheTail)
{
    auto& s = ShaderTest::set();
    struct Expected {
        Media::VertexShader* shader;
        std::vector<std::pair<std::string, std::uint32_t>> elements;  // semantic, offset
    };
    const std::vector<std::pair<std::string, std::uint32_t>> uv = {{"POSITION", 0}, {"TEXUV", 12}, {"COLOR", 20}};
    const std::vector<std::pair<std::string, std::uint32_t>> uvNormal = {
        {"POSITION", 0}, {"NORMAL", 12}, {"TEXUV", 24}, {"COLOR", 32}};
    const std::vector<std::pair<std::string, std::uint32_t>> color = {{"POSITION", 0}, {"COLOR", 12}};
    const std::vector<std::pair<std::string, std::uint32_t>> colorNormal = {
        {"POSITION", 0}, {"NORMAL", 12}, {"COLOR", 24}};
    const std::vector<Expected> table = {
        {&s.uvPlainVertexShader, uv},          {&s.uvDepthVertexShader, uv},
        {&s.uvShadowVertexShader, uv},         {&s.uvNormalVertexShader, uvNormal},
        {&s.colorPlainVertexShader, color},    {&s.colorDepthVertexShader, color},
        {&s.colorShadowVertexShader, color},   {&s.colorNormalVertexShader, colorNormal},
        {&s.lightingVertexShader, {{"POSITION", 0}, {"NORMAL", 12}}},
    };
    for (const auto& row : table) {
        const auto& elements = row.shader->inputLayout->elements();
        ASSERT_EQ(elements.size(), row.elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(elements[i].semanticName, row.elements[i].first);
            EXPECT_EQ(elements[i].offset, row.elements[i].second) << row.elements[i].first;
        }
    }
}

// ---- Placement and sampling of set 0 ----

struct Placement {
    std::string name;
    int textureSize;
    double quadSize;        // object units (one texel each)
    double scale;           // pixels per unit
    double turn;            // degrees about z
    double tilt;            // degrees about y (perspective)
    double viewDistance;    // 0: no perspective
    int expectedSamples;    // n per axis of the footprint (0: one sample)
};

struct Screen {
    double x, y, w;
    double u, v;
};

Matrix placementMatrix(const Placement& p, int width, int height)
{
    Matrix scale = identity();
    scale[0][0] = scale[1][1] = scale[2][2] = p.scale;
    const double a = p.turn * M_PI / 180.0;
    Matrix turn = identity();
    turn[0][0] = std::cos(a);
    turn[0][1] = std::sin(a);
    turn[1][0] = -std::sin(a);
    turn[1][1] = std::cos(a);
    const double b = p.tilt * M_PI / 180.0;
    Matrix tilt = identity();
    tilt[0][0] = std::cos(b);
    tilt[0][2] = std::sin(b);
    tilt[2][0] = -std::sin(b);
    tilt[2][2] = std::cos(b);
    // To the frame centre, then perspective about it: w = 1 + z / d, depth 0.5 after the divide.
    const double cx = width * 0.5;
    const double cy = height * 0.5;
    const double k = p.viewDistance > 0 ? 1.0 / p.viewDistance : 0.0;
    Matrix view{};
    view[0][0] = 1;
    view[1][1] = 1;
    view[2][0] = cx * k;
    view[2][1] = cy * k;
    view[2][2] = 0.5 * k;
    view[2][3] = k;
    view[3][0] = cx;
    view[3][1] = cy;
    view[3][2] = 0.5;
    view[3][3] = 1;
    return multiply(multiply(multiply(multiply(scale, turn), tilt), view), pixelsToClip(width, height));
}

// The quad's corners on the screen (pixels) with their w and uv, in the unit quad's order.
std::array<Screen, 4> corners(const Placement& p, const Matrix& m, int width, int height)
{
    const double h = p.quadSize * 0.5;
    const double xs[4] = {-h, h, h, -h};
    const double ys[4] = {-h, -h, h, h};
    const double us[4] = {0, 1, 1, 0};
    const double vs[4] = {0, 0, 1, 1};
    std::array<Screen, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto c = apply({xs[i], ys[i], 0, 1}, m);
        out[i] = {(c[0] / c[3] + 1) * 0.5 * width, (1 - c[1] / c[3]) * 0.5 * height, c[3], us[i], vs[i]};
    }
    return out;
}

double edgeDistance(double px, double py, const Screen& a, const Screen& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double t = std::clamp(((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Perspective-correct uv of the point (px, py) in the plane of triangle (a, b, c), extended past it.
std::array<double, 2> uvAt(double px, double py, const Screen& a, const Screen& b, const Screen& c, bool& inside)
{
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const double la = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
    const double lb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
    const double lc = 1 - la - lb;
    inside = la >= 0 && lb >= 0 && lc >= 0;
    const double wa = la / a.w;
    const double wb = lb / b.w;
    const double wc = lc / c.w;
    const double total = wa + wb + wc;
    return {(wa * a.u + wb * b.u + wc * c.u) / total, (wa * a.v + wb * b.v + wc * c.v) / total};
}

Image placementTexture(int size)
{
    return made(size, size, [size](int x, int y) {
        const float a = 0.5f + 0.5f * static_cast<float>((x * 7 + y * 3) % 11) / 10.0f;
        const float r = static_cast<float>(x) / static_cast<float>(size);
        const float g = static_cast<float>(y) / static_cast<float>(size);
        const float b = static_cast<float>((x * 5 + y * 11) % 13) / 12.0f;
        return Pixel{r * a, g * a, b * a, a};
    });
}

TEST(ObjectShaders, PlainQuadsLandWhereRowVectorsPutThemAndSampleTheirFootprint)
{
    const int width = 48;
    const int height = 48;
    const std::vector<Placement> table = {
        // (|cos| + |sin|) / scale texels per pixel on both axes.
        {"turned 30, footprint 1.04: one sample", 16, 16, 1.3660254 / 1.04, 30, 0, 0, 0},
        {"turned 30, footprint 4: 3 x 3", 64, 64, 1.3660254 / 4.0, 30, 0, 0, 3},
        {"turned 30, footprint 40: the 16 x 16 cap", 512, 512, 1.3660254 / 40.0, 30, 0, 0, 16},
        {"scaled 2.5, turned -70", 16, 16, 2.5, -70, 0, 0, 0},
        {"perspective: tilted 35, turned 20", 16, 16, 2.0, 20, 35, 60, 0},
        {"perspective: tilted -50, turned 0", 16, 16, 1.8, 0, -50, 45, 0},
    };
    const Pixel background{0.1f, 0.2f, 0.3f, 0.4f};
    auto& s = ShaderTest::set();
    for (const auto& p : table) {
        SCOPED_TRACE(p.name);
        const Image texture = placementTexture(p.textureSize);
        auto textureBuffer = ShaderTest::upload(texture);
        auto target = frame(filled(width, height, background));
        const Matrix m = placementMatrix(p, width, height);
        s.objectConstantData = {};
        storeTransposed(s.objectConstantData.projection, m);
        s.objectConstantData.alpha = 0.75f;
        s.objectConstantData.blend = 0;
        const float h = static_cast<float>(p.quadSize * 0.5);
        const Media::XYZ_UV v0{-h, -h, 0, 0, 0, 0.8f, 0}, v1{h, -h, 0, 1, 0, 0.8f, 0}, v2{h, h, 0, 1, 1, 0.8f, 0},
            v3{-h, h, 0, 0, 1, 0.8f, 0};
        bindTarget(*target, 0);
        DrawInputs inputs;
        inputs.texture = textureBuffer.get();
        drawList(setOf(0, true), std::vector<Media::XYZ_UV>{v0, v1, v3, v3, v1, v2}, inputs);
        unbindTarget();
        Image got = readBack(*target);

        const auto c = corners(p, m, width, height);
        int checked = 0;
        int inside = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double px = x + 0.5;
                const double py = y + 0.5;
                double nearest = 1e9;
                for (std::size_t e = 0; e < 4; ++e) {
                    nearest = std::min(nearest, edgeDistance(px, py, c[e], c[(e + 1) % 4]));
                }
                if (nearest < 0.01) {
                    continue;
                }
                bool in0 = false;
                bool in1 = false;
                const auto uv0 = uvAt(px, py, c[0], c[1], c[3], in0);
                uvAt(px, py, c[3], c[1], c[2], in1);
                Pixel want = background;
                if (in0 || in1) {
                    // Coarse derivatives: the pixel pairs of the 2 x 2 quad's first row and column.
                    const int qx = x & ~1;
                    const int qy = y & ~1;
                    bool ignored = false;
                    const auto q00 = uvAt(qx + 0.5, qy + 0.5, c[0], c[1], c[3], ignored);
                    const auto q10 = uvAt(qx + 1.5, qy + 0.5, c[0], c[1], c[3], ignored);
                    const auto q01 = uvAt(qx + 0.5, qy + 1.5, c[0], c[1], c[3], ignored);
                    want = ShaderTest::scale(footprintReference(texture, uv0[0], uv0[1], q10[0] - q00[0],
                                                                q10[1] - q00[1], q01[0] - q00[0], q01[1] - q00[1]),
                                             0.6f);
                    if (p.expectedSamples > 0) {
                        const double k = texture.width * (std::abs(q10[0] - q00[0]) + std::abs(q01[0] - q00[0]));
                        EXPECT_EQ(std::clamp(static_cast<int>(k * 0.5 + 1.5), 1, 16), p.expectedSamples);
                    }
                    ++inside;
                }
                expectPixelNear(got(x, y), want, p.name + " pixel " + std::to_string(x) + "," + std::to_string(y),
                                4e-3f);
                ++checked;
            }
        }
        EXPECT_GT(inside, 100);
        EXPECT_GT(checked, width * height - 200);
    }
}

}  // namespace
