// The 3D object shaders, sets 0 to 3: start-up and reflection, placement and sampling,
// the blend formula, depth and transparency, normals and shadow maps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ObjectShaderSupport.h"
#include "media/ShaderCompile.h"

namespace object_shader_test {

namespace {

using namespace ObjectTest;
using ShaderTest::made;

// Looks a built-in shader up by name and reflects its compiled blob. An unknown name is reported
// and gives an empty reflection, in which the lookups below find nothing.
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

// Returns a pointer into `buffer`, or null if no member has this exact name. The reflection that
// holds the buffer must outlive the pointer.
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

// Searches by register slot and not by position in the list. The pointer leads into `reflection`,
// so callers keep that in a named local while they use it.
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

TEST(ObjectShaders, StartUpLoadsTheTwentyTwoShadersAndFourBuffers)
{
    auto& s = ShaderTest::set();
    // Ten vertex shaders here and twelve pixel shaders below make up the twenty-two of the test's
    // name. A vertex shader also needs its input layout, without which no record could be drawn.
    Media::VertexShader* vertex[] = {&s.uvPlainVertexShader,     &s.uvDepthVertexShader,    &s.uvNormalVertexShader,
                                     &s.uvShadowVertexShader,    &s.colorPlainVertexShader, &s.colorDepthVertexShader,
                                     &s.colorNormalVertexShader, &s.colorShadowVertexShader, &s.lightingVertexShader,
                                     &s.lineVertexShader};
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
    // The 148 bytes the shaders declare are rounded up to whole 16-byte registers, which gives
    // 160. The light buffer is a single matrix of sixteen floats.
    EXPECT_EQ(s.objectConstantBuffer->size(), 160u);
    EXPECT_EQ(s.lightProjectionBuffer->size(), 64u);
    EXPECT_EQ(s.colorQuadBuffer.vertexCount, 4u);
    // Seven floats, a position and a colour; the quad with normals has three more, hence 40 bytes.
    EXPECT_EQ(s.colorQuadBuffer.stride, 28u);
    EXPECT_EQ(s.colorQuadBuffer.topology, 5u);
    EXPECT_EQ(s.normalQuadBuffer.vertexCount, 4u);
    EXPECT_EQ(s.normalQuadBuffer.stride, 40u);
    EXPECT_EQ(s.normalQuadBuffer.topology, 5u);
    // Made on first use by their users, not at start-up.
    EXPECT_FALSE(s.colorQuadBuffer.buffer);
    // The shader set is shared, so both checks hold only while nothing run earlier in the process
    // has filled the quads.
    EXPECT_FALSE(s.normalQuadBuffer.buffer);
}

TEST(ObjectShaders, ConstantBuffersKeepThePartsLayout)
{
    // These shaders span both stages, both record kinds and several sets. They are fed from one
    // buffer, so the offsets must agree in each of them.
    for (const char* name :
         {"uvPlainVertexShader", "uvNormalVertexShader", "uvDepthPixelShader", "colorNormalPixelShader"}) {
        SCOPED_TRACE(name);
        const auto reflection = reflectionOf(name);
        const auto* constant = bufferOf(reflection, 0);
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(constant->name, "Constant");
        EXPECT_EQ(constant->size, 148u);  // 160 with the register's tail
        // The first matrix fills bytes 0 to 63, and alpha and blend follow at 64 and 68. The next
        // matrix has to start on a 16-byte register, so it moves from 72 to 80; it ends at 144,
        // where shine begins and brings the size to 148.
        const std::pair<const char*, std::uint32_t> offsets[] = {
            {"projection", 0}, {"alpha", 64}, {"blend", 68}, {"normalWorld", 80}, {"shine", 144}};
        for (const auto& [member, offset] : offsets) {
            const auto* m = memberOf(*constant, member);
            ASSERT_NE(m, nullptr) << member;
            EXPECT_EQ(m->offset, offset) << member;
        }
    }
    // The shadow vertex shaders read a second buffer at slot 1, the slot at which drawVertices
    // binds lightProjectionBuffer.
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
    // Eight matrices take 512 bytes and eight lights 384, so lightNum starts at 896. With 4 bytes
    // for it and 12 for ambient the buffer ends at 912.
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
        // The records start at 512 and the second register lies 16 bytes into each: 528 for light
        // 0, 576 for light 1 and 864 for light 7.
        EXPECT_EQ(source->offset + i * source->arrayStride + 1 * source->matrixStride, 528 + 48 * i);
    }
    const auto* lightNum = memberOf(*constant, "lightNum");
    const auto* ambient = memberOf(*constant, "ambient");
    // Both pointers are needed below, so a missing member has to end the test here.
    ASSERT_TRUE(lightNum && ambient);
    EXPECT_EQ(lightNum->offset, 896u);
    EXPECT_EQ(lightNum->baseType, Platform::Gpu::Shader::BaseType::Int);
    EXPECT_EQ(ambient->offset, 900u);
    // Three floats at 900 fill the rest of the register that lightNum opens at 896.
    EXPECT_EQ(ambient->vectorSize, 3u);

    const auto focus = reflectionOf("focusBlurRadiusShader");
    // Fatal, because the next lines index the first buffer.
    ASSERT_EQ(focus.constantBuffers.size(), 1u);
    EXPECT_EQ(focus.constantBuffers[0].name, "constant0");
    EXPECT_EQ(memberOf(focus.constantBuffers[0], "focusDepth")->offset, 0u);
    EXPECT_EQ(memberOf(focus.constantBuffers[0], "level")->offset, 4u);
}

TEST(ObjectShaders, BindingsAndRasterizerOrderedSlotsFollowThePart)
{
    using Kind = Platform::Gpu::Shader::BindingKind;
    // One row per pixel shader: the names and slots of the textures it reads and of the views it
    // writes in rasterizer order. The slots in `ordered` must be listed in the order in which the
    // reflection reports them, since the two lists are compared as a whole.
    struct Expected {
        const char* shader;
        std::vector<std::pair<std::string, std::uint32_t>> textures;
        std::vector<std::pair<std::string, std::uint32_t>> ordered;
    };
    // In the object sets the ordered slots start at 1 because the render target takes 0. The
    // shadow shaders draw without a target, so their map can use slot 0. These are the slots that
    // bindTarget and bindShadowMap fill.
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
        // The eight shadow maps are one array from slot 2 on, an element a slot up to 9.
        {"lightingPixelShader", {{"normalBuffer", 0}, {"depthBuffer", 1}, {"shadows", 2}}, {}},
        {"focusBlurRadiusShader", {{"depthBuffer", 0}, {"transparentDepthBuffer", 1}, {"transparentBuffer", 2}}, {}},
        {"focusBlurShader", {{"tex", 0}, {"blur", 1}}, {}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.shader);
        const auto reflection = reflectionOf(row.shader);
        // Name and kind must both match: depthBuffer is a texture in one shader and an ordered
        // view in another. An empty result stands for a missing binding, which can then not be
        // taken for slot 0.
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
        // Compares the complete list, so an additional ordered slot fails as well as a missing
        // one. The texture check above looks only for the expected names.
        EXPECT_EQ(reflection.rasterizerOrderedSlots, slots);
    }
    // The count shows that nothing else is bound: two textures and one sampler.
    EXPECT_TRUE(reflectionOf("focusBlurShader").bindings.size() == 3);  // ss, tex, blur
}

TEST(ObjectShaders, VertexInputsFollowTheRecordsAndSkipTheTail)
{
    auto& s = ShaderTest::set();
    // Pairs a vertex shader with the layout that its record type calls for.
    struct Expected {
        Media::VertexShader* shader;
        std::vector<std::pair<std::string, std::uint32_t>> elements;  // semantic, offset
    };
    // Offsets follow from the floats before them: three for the position give 12, two more for uv
    // give 20. The COLOR element of a textured record is its opacity, and the tail float after it
    // belongs to no element. A normal pushes the later elements back by 12 bytes.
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
        // Fatal, because the loop indexes both lists with one counter. It also catches an element
        // made for the tail.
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
    // Only rows with a value above 0 have their cell count checked; the pixels are compared in
    // either case.
    int expectedSamples;    // n per axis of the footprint (0: one sample)
};

struct Screen {
    // A corner in pixels after the perspective divide. w is kept because uvAt needs it to
    // interpolate correctly.
    double x, y, w;
    double u, v;
};

// Builds one row-vector matrix that scales, turns about z, tilts about y, places the quad in the
// frame and goes to clip space, in that order. The test uses the same matrix for the shader and
// for the expected pixels.
Matrix placementMatrix(const Placement& p, int width, int height)
{
    Matrix scale = identity();
    scale[0][0] = scale[1][1] = scale[2][2] = p.scale;
    const double a = p.turn * M_PI / 180.0;
    Matrix turn = identity();
    // The point (1, 0) goes to (cos a, sin a). As y points down on the screen, a positive angle
    // turns the quad clockwise.
    turn[0][0] = std::cos(a);
    turn[0][1] = std::sin(a);
    turn[1][0] = -std::sin(a);
    turn[1][1] = std::cos(a);
    const double b = p.tilt * M_PI / 180.0;
    Matrix tilt = identity();
    // Tilting moves x into z, so the two sides of the quad get different depths and, with a view
    // distance, different w.
    tilt[0][0] = std::cos(b);
    tilt[0][2] = std::sin(b);
    tilt[2][0] = -std::sin(b);
    tilt[2][2] = std::cos(b);
    // To the frame centre, then perspective about it: w = 1 + z / d, depth 0.5 after the divide.
    const double cx = width * 0.5;
    const double cy = height * 0.5;
    // Without a view distance k is 0, w stays 1 and the mapping is affine.
    const double k = p.viewDistance > 0 ? 1.0 / p.viewDistance : 0.0;
    Matrix view{};
    view[0][0] = 1;
    view[1][1] = 1;
    // A point (x, y, z, 1) becomes (x + cx * w, y + cy * w, 0.5 * w, w) with w = 1 + k * z. The
    // divide then gives cx + x / w and cy + y / w, so the quad shrinks about the frame's centre
    // and not about its corner.
    view[2][0] = cx * k;
    view[2][1] = cy * k;
    view[2][2] = 0.5 * k;
    view[2][3] = k;
    view[3][0] = cx;
    view[3][1] = cy;
    view[3][2] = 0.5;
    view[3][3] = 1;
    // The leftmost factor acts first, so the order of the calls is the order of the steps.
    // Swapping turn and tilt would give another picture.
    return multiply(multiply(multiply(multiply(scale, turn), tilt), view), pixelsToClip(width, height));
}

// The quad's corners on the screen (pixels) with their w and uv, in the unit quad's order.
std::array<Screen, 4> corners(const Placement& p, const Matrix& m, int width, int height)
{
    // The object's origin is the quad's centre, so it turns and tilts about its middle. The
    // corners run around the quad, which lets the test take c[e] and c[(e + 1) % 4] as an edge.
    const double h = p.quadSize * 0.5;
    const double xs[4] = {-h, h, h, -h};
    const double ys[4] = {-h, -h, h, h};
    const double us[4] = {0, 1, 1, 0};
    const double vs[4] = {0, 0, 1, 1};
    std::array<Screen, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto c = apply({xs[i], ys[i], 0, 1}, m);
        // Undoes pixelsToClip after the divide: in a 48-pixel frame clip x = 0 gives 24, and clip
        // y = 1 gives 0, the top row.
        out[i] = {(c[0] / c[3] + 1) * 0.5 * width, (1 - c[1] / c[3]) * 0.5 * height, c[3], us[i], vs[i]};
    }
    return out;
}

// Distance from a point to the segment and not to the endless line: t is held between 0 and 1, so
// beyond an end the distance to that corner counts. The corners a and b must differ, or the
// division is by zero.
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
    // Signed area, so that a triangle of either winding works: the sign cancels when the partial
    // areas are divided by it. The three corners must not lie on one line.
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const double la = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
    const double lb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
    const double lc = 1 - la - lb;
    // Points on an edge count as inside. For points outside, the uv is still worked out, which the
    // derivatives at the quad's border need.
    inside = la >= 0 && lb >= 0 && lc >= 0;
    // The weights are linear on the screen only after division by w; dividing by their sum
    // restores uv. With equal w at the three corners this is the plain weighted mean.
    const double wa = la / a.w;
    const double wb = lb / b.w;
    const double wc = lc / c.w;
    const double total = wa + wb + wc;
    return {(wa * a.u + wb * b.u + wc * c.u) / total, (wa * a.v + wb * b.v + wc * c.v) / total};
}

// Premultiplied test pattern with alpha between 0.5 and 1. Red and green grow with x and y and so
// tell where a sample came from, while alpha and blue jump from texel to texel, so that a wrong
// filter or a shifted sample changes the result.
Image placementTexture(int size)
{
    return made(size, size, [size](int x, int y) {
        // The remainder runs from 0 to 10: texel (1, 0) has 7 and an alpha of 0.85. It never
        // reaches 0, so no texel of the pattern vanishes.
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
    // cos 30 + sin 30 is 1.3660254, so dividing that by the wanted footprint gives the scale:
    // 1.3660254 / 4 is about 0.34 pixels per texel and 4 texels per pixel, hence 3 cells per axis.
    // The first row stays just under the bound of 1.05. The perspective rows have a footprint that
    // changes from pixel to pixel.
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
        // The constant data is shared between tests, so it is cleared before this test sets its
        // own values.
        s.objectConstantData = {};
        storeTransposed(s.objectConstantData.projection, m);
        s.objectConstantData.alpha = 0.75f;
        s.objectConstantData.blend = 0;
        const float h = static_cast<float>(p.quadSize * 0.5);
        // The values are position, uv, opacity and tail. uv runs from 0 to 1 over the quad, and
        // because the quad is as many units wide as the texture has texels, one unit is one texel.
        const Media::XYZ_UV v0{-h, -h, 0, 0, 0, 0.8f, 0}, v1{h, -h, 0, 1, 0, 0.8f, 0}, v2{h, h, 0, 1, 1, 0.8f, 0},
            v3{-h, h, 0, 0, 1, 0.8f, 0};
        bindTarget(*target, 0);
        DrawInputs inputs;
        inputs.texture = textureBuffer.get();
        // The two triangles share the diagonal from v1 to v3. The uvAt calls below split the quad
        // along the same diagonal.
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
                // A pixel centre almost on an edge may be covered or not, depending on rounding,
                // so such pixels are left out.
                if (nearest < 0.01) {
                    continue;
                }
                bool in0 = false;
                bool in1 = false;
                // The quad is flat and its uv is linear on it, so the first triangle's uv also
                // holds over the second one. The second call is made only for its inside flag.
                const auto uv0 = uvAt(px, py, c[0], c[1], c[3], in0);
                uvAt(px, py, c[3], c[1], c[2], in1);
                Pixel want = background;
                if (in0 || in1) {
                    // Coarse derivatives: the pixel pairs of the 2 x 2 quad's first row and column.
                    const int qx = x & ~1;
                    const int qy = y & ~1;
                    bool ignored = false;
                    // These centres may lie outside the quad. uvAt extends the triangle's plane to
                    // them, and the inside flag is of no interest here.
                    const auto q00 = uvAt(qx + 0.5, qy + 0.5, c[0], c[1], c[3], ignored);
                    const auto q10 = uvAt(qx + 1.5, qy + 0.5, c[0], c[1], c[3], ignored);
                    const auto q01 = uvAt(qx + 0.5, qy + 1.5, c[0], c[1], c[3], ignored);
                    // The factor 0.6 is the vertex opacity 0.8 times the constant alpha 0.75.
                    want = ShaderTest::scale(footprintReference(texture, uv0[0], uv0[1], q10[0] - q00[0],
                                                                q10[1] - q00[1], q01[0] - q00[0], q01[1] - q00[1]),
                                             0.6f);
                    if (p.expectedSamples > 0) {
                        // Repeats the cell formula on u to prove that a row really reaches the
                        // count it names. The texture is square and the turned quad has the same
                        // footprint on both axes, so one axis is enough.
                        const double k = texture.width * (std::abs(q10[0] - q00[0]) + std::abs(q01[0] - q00[0]));
                        EXPECT_EQ(std::clamp(static_cast<int>(k * 0.5 + 1.5), 1, 16), p.expectedSamples);
                    }
                    ++inside;
                }
                // The tolerance is twice the default.
                expectPixelNear(got(x, y), want, p.name + " pixel " + std::to_string(x) + "," + std::to_string(y),
                                4e-3f);
                ++checked;
            }
        }
        // Keeps the comparison from passing on an empty picture: more than 100 pixels must lie in
        // the quad, and fewer than 200 of the 2304 may have been skipped at the edges.
        EXPECT_GT(inside, 100);
        EXPECT_GT(checked, width * height - 200);
    }
}

// A plain draw that takes one sample, or 2 x 2 cells, at every pixel is drawn by a shader of
// those samples alone: each is chosen only where the footprint stays inside the general shader's
// bounds for it with a margin everywhere, and draws what the general shader draws, bit for bit.
TEST(ObjectShaders, FixedSampleDrawsAreTakenOnlyInsideTheirFootprintAndMatchTheGeneralShader)
{
    const int width = 48;
    const int height = 48;
    using Resource::PlainSampling;
    // A placement and the sampling that plainSampling has to choose for it. The placement's
    // expectedSamples is not read in this test.
    struct Row {
        Placement placement;
        PlainSampling sampling;
    };
    // One sample is right below 1.05 texels on both axes. The cell formula gives 2 up to just
    // under 3 texels: 2.94 gives 2.97 and so 2, while 3 gives 3. Rows close to either bound must
    // fall back to General, as must the perspective rows, whose footprint is not the same over the
    // whole quad.
    const std::vector<Row> rows = {
        {{"1:1", 32, 32, 1.0, 0, 0, 0, 0}, PlainSampling::One},
        {{"enlarged 2.5, turned -70", 16, 16, 2.5, -70, 0, 0, 0}, PlainSampling::One},
        {{"reduced to 0.97: 1.031 texels", 32, 32, 0.97, 0, 0, 0, 0}, PlainSampling::One},
        {{"turned 2: 1.034 texels", 32, 32, 1.0, 2, 0, 0, 0}, PlainSampling::One},
        {{"reduced to 0.95: 1.053 texels, within the margin", 32, 32, 0.95, 0, 0, 0, 0}, PlainSampling::General},
        {{"turned 30, footprint 1.045: within the margin", 16, 16, 1.3660254 / 1.045, 30, 0, 0, 0},
         PlainSampling::General},
        {{"reduced to 0.9: 1.11 texels", 32, 32, 0.9, 0, 0, 0, 0}, PlainSampling::TwoByTwo},
        {{"reduced to 0.8: 1.25 texels", 40, 40, 0.8, 0, 0, 0, 0}, PlainSampling::TwoByTwo},
        {{"turned 45 at 1:1: 1.41 texels", 32, 32, 1.0, 45, 0, 0, 0}, PlainSampling::TwoByTwo},
        {{"reduced to 0.5, turned 30: 2.73 texels", 64, 64, 0.5, 30, 0, 0, 0}, PlainSampling::TwoByTwo},
        {{"reduced to 0.34: 2.94 texels", 96, 96, 0.34, 0, 0, 0, 0}, PlainSampling::TwoByTwo},
        {{"reduced to 0.335: 2.985 texels, within the margin", 96, 96, 0.335, 0, 0, 0, 0}, PlainSampling::General},
        {{"reduced to 0.3: 3 x 3 cells", 96, 96, 0.3, 0, 0, 0, 0}, PlainSampling::General},
        {{"perspective: tilted 35, turned 20", 16, 16, 2.0, 20, 35, 60, 0}, PlainSampling::General},
        {{"perspective, reduced: tilted 35 at 0.8", 32, 32, 0.8, 0, 35, 60, 0}, PlainSampling::General},
    };
    const Pixel background{0.1f, 0.2f, 0.3f, 0.4f};
    auto& s = ShaderTest::set();
    for (const auto& row : rows) {
        const Placement& p = row.placement;
        SCOPED_TRACE(p.name);
        const Matrix m = placementMatrix(p, width, height);
        // plainSampling gets the matrix in single precision and in row-vector order. Only the copy
        // for the constant buffer is transposed.
        float single[4][4];
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                single[i][j] = static_cast<float>(m[i][j]);
            }
        }
        const auto size = static_cast<std::uint32_t>(p.textureSize);
        // The choice is checked before anything is drawn. A wrong one ends the test, since the
        // comparison below would be made with the wrong shader.
        ASSERT_EQ(Resource::plainSampling(single, size, size, width, height), row.sampling);
        // These rows would be drawn by the general shader itself, so there is nothing to compare.
        if (row.sampling == PlainSampling::General) {
            continue;
        }
        const Image texture = placementTexture(p.textureSize);
        auto textureBuffer = ShaderTest::upload(texture);
        s.objectConstantData = {};
        storeTransposed(s.objectConstantData.projection, m);
        s.objectConstantData.alpha = 0.75f;
        s.objectConstantData.blend = 0;
        const float h = static_cast<float>(p.quadSize * 0.5);
        const std::vector<Media::XYZ_UV> quad = {{-h, -h, 0, 0, 0, 0.8f, 0}, {h, -h, 0, 1, 0, 0.8f, 0},
                                                 {-h, h, 0, 0, 1, 0.8f, 0},  {-h, h, 0, 0, 1, 0.8f, 0},
                                                 {h, -h, 0, 1, 0, 0.8f, 0},  {h, h, 0, 1, 1, 0.8f, 0}};
        DrawInputs inputs;
        inputs.texture = textureBuffer.get();
        Image drawn[2];
        // Index 0 is the general shader and index 1 the one for the fixed samples. Both run behind
        // the same vertex shader, so a difference can only come from the sampling.
        Media::PixelShader* shaders[2] = {
            &s.uvPlainPixelShader,
            row.sampling == PlainSampling::One ? &s.uvSinglePixelShader : &s.uvQuarterPixelShader};
        // Each shader gets a new frame with the same background, so the second result does not
        // depend on the first.
        for (int k = 0; k < 2; ++k) {
            auto target = frame(filled(width, height, background));
            bindTarget(*target, 0);
            drawList(ShaderPair{&s.uvPlainVertexShader, shaders[k]}, quad, inputs);
            unbindTarget();
            drawn[k] = readBack(*target);
        }
        int covered = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Pixel& a = drawn[0](x, y);
                const Pixel& b = drawn[1](x, y);
                // Counts the pixels that the general shader changed, to prove below that the quad
                // was visible.
                covered += a != background ? 1 : 0;
                // Compares bits and not values, so even 0 and -0 would count as different. Fatal,
                // to stop at the first pixel instead of reporting the whole frame.
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "pixel " << x << "," << y;
            }
        }
        EXPECT_GT(covered, 100);
    }
}

// ---- Set 0's blend modes ----

// A quad over the whole width x height frame, one texel of the texture per pixel.
std::vector<Media::XYZ_UV> frameQuadUv(int width, int height, float opacity, float z = 0.5f)
{
    // Positions are in pixels and rely on setPixelProjection with the same size. A texture of the
    // frame's size is then read at its texel centres, so filtering changes nothing.
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const Media::XYZ_UV v0{0, 0, z, 0, 0, opacity, 0}, v1{w, 0, z, 1, 0, opacity, 0}, v2{w, h, z, 1, 1, opacity, 0},
        v3{0, h, z, 0, 1, opacity, 0};
    return {v0, v1, v3, v3, v1, v2};
}

// `straight` is a colour that is not premultiplied; the expected values in the tests multiply it
// by its alpha. The vertex order matches that of frameQuadUv.
std::vector<Media::XYZ_COL> frameQuadColor(int width, int height, const Pixel& straight, float z = 0.5f)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    auto at = [&](float x, float y) {
        return Media::XYZ_COL{x, y, z, straight[0], straight[1], straight[2], straight[3]};
    };
    return {at(0, 0), at(w, 0), at(0, h), at(0, h), at(w, 0), at(w, h)};
}

void setPixelProjection(int width, int height, float alpha, int blend)
{
    auto& s = ShaderTest::set();
    // Clears the whole buffer, so fields that are not set here, such as shine, must be filled in
    // after this call.
    s.objectConstantData = {};
    storeTransposed(s.objectConstantData.projection, pixelsToClip(width, height));
    storeTransposed(s.objectConstantData.normalWorld, identity());
    s.objectConstantData.alpha = alpha;
    s.objectConstantData.blend = blend;
}

Image blendFrame()
{
    Image frame = ShaderTest::fixture(11, 8, 8);
    // Transparent frame texels lead modes 20 to 23 to the case where the frame's alpha is 0.
    frame(1, 1) = {0, 0, 0, 0};
    frame(6, 2) = {0, 0, 0, 0};
    // In mode 5 red takes the upper branch and green and blue the lower one, so a single texel
    // covers both sides of 0.5.
    frame(3, 5) = {0.9f, 0.1f, 0.45f, 0.9f};
    return frame;
}

Image blendSource()
{
    Image source = ShaderTest::fixture(5, 8, 8);
    // Alpha 0 falls below the discard limit of 0.001, so the blend modes must leave the frame as
    // it is here.
    source(2, 0) = {0, 0, 0, 0};
    source(4, 4) = {0.0004f, 0.0004f, 0.0004f, 0.0005f};  // discarded by the modes other than 0
    source(7, 7) = {0.3f, 0.6f, 0.9f, 1.0f};
    return source;
}

// The numbered modes of blendReference, plus 0, which the tests handle apart, and 99, which has no
// case there and must behave as the plain faded source.
const int kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 21, 22, 23, 99};

TEST(ObjectShaders, PlainTexturedQuadsComposeByTheBlendTable)
{
    const Image source = blendSource();
    const Image under = blendFrame();
    auto texture = ShaderTest::upload(source);
    // Holds the same texels as the target. The output replaces the target, so the shader has to
    // take the old colour from this copy, and a discarded pixel shows the same colour in the
    // target.
    auto copy = ShaderTest::upload(under);
    for (int mode : kModes) {
        SCOPED_TRACE("blend " + std::to_string(mode));
        setPixelProjection(8, 8, 0.8f, mode);
        auto target = frame(under);
        bindTarget(*target, 0);
        DrawInputs inputs;
        inputs.texture = texture.get();
        inputs.frameCopy = copy.get();
        drawList(setOf(0, true), frameQuadUv(8, 8, 0.9f), inputs);
        unbindTarget();
        Image got = readBack(*target);
        // The record's opacity times the constant alpha, 0.72. The textured shaders apply it after
        // the blend, so it goes to blendReference as the fade.
        const float o = 0.9f * 0.8f;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool discarded = false;
                // Mode 0 neither reads the frame nor discards: even the texel with alpha 0.0005 is
                // written.
                Pixel want = mode == 0 ? ShaderTest::scale(source.at(x, y), o)
                                       : blendReference(source.at(x, y), under.at(x, y), mode, o, discarded);
                expectPixelNear(got(x, y), want, "pixel " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

TEST(ObjectShaders, PlainColouredQuadsComposeTheFadedColourByTheBlendTable)
{
    const Image under = blendFrame();
    auto copy = ShaderTest::upload(under);
    const Pixel straight{0.8f, 0.4f, 0.2f, 0.5f};
    // The straight colour becomes (0.4, 0.2, 0.1, 0.5) when premultiplied and (0.32, 0.16, 0.08,
    // 0.4) after the constant alpha of 0.8.
    const Pixel faded = ShaderTest::scale(Pixel{0.8f * 0.5f, 0.4f * 0.5f, 0.2f * 0.5f, 0.5f}, 0.8f);
    for (int mode : kModes) {
        SCOPED_TRACE("blend " + std::to_string(mode));
        setPixelProjection(8, 8, 0.8f, mode);
        auto target = frame(under);
        bindTarget(*target, 0);
        DrawInputs inputs;
        inputs.frameCopy = copy.get();
        drawList(setOf(0, false), frameQuadColor(8, 8, straight), inputs);
        unbindTarget();
        Image got = readBack(*target);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool discarded = false;
                // Coloured quads are faded before the blend, so the faded colour is the source and
                // the reference gets 1 as its fade. Fading a second time would give 0.64.
                const Pixel want = mode == 0 ? faded : blendReference(faded, under.at(x, y), mode, 1.0f, discarded);
                expectPixelNear(got(x, y), want, "pixel " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

// Mend: with opacity 0 the faded source of modes 20 to 22 is transparent; over a transparent
// frame texel (S + d).a is 0 and the formula divides by it. The shaders use ModeBlend.hlsli's
// blendMode, which outputs d there.
TEST(ObjectShaders, FadedOutSourceOverTransparentFrameKeepsTheFrameInModes20To22)
{
    const Image source = ShaderTest::blank(8, 8, {0.5f, 0.25f, 0.125f, 1.0f});
    Image under = ShaderTest::fixture(2, 8, 8);
    // Two whole rows are transparent; in them the sum's alpha is 0 for modes 20 to 22.
    for (int x = 0; x < 8; ++x) {
        under(x, 3) = {0, 0, 0, 0};
        under(x, 6) = {0, 0, 0, 0};
    }
    auto texture = ShaderTest::upload(source);
    auto copy = ShaderTest::upload(under);
    for (int mode : {20, 21, 22, 23}) {
        SCOPED_TRACE("blend " + std::to_string(mode));
        setPixelProjection(8, 8, 1.0f, mode);
        // The target differs from the frame copy on purpose. A pixel that was not written would
        // keep 0.7 and fail, so the test shows that the frame colour comes from the copy through
        // the shader.
        auto target = frame(ShaderTest::blank(8, 8, {0.7f, 0.7f, 0.7f, 0.7f}));
        bindTarget(*target, 0);
        DrawInputs inputs;
        inputs.texture = texture.get();
        inputs.frameCopy = copy.get();
        // Opacity 0 fades the source out completely while its texture alpha stays 1.
        drawList(setOf(0, true), frameQuadUv(8, 8, 0.0f), inputs);
        unbindTarget();
        Image got = readBack(*target);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool discarded = false;
                const Pixel want = blendReference(source.at(x, y), under.at(x, y), mode, 0.0f, discarded);
                // The discard looks at the alpha before the fade, which is 1 here, so each pixel
                // goes through the formula.
                EXPECT_FALSE(discarded);
                // With nothing added every mode returns the frame texel: transparent ones stay 0, not NaN.
                expectPixelNear(got(x, y), under.at(x, y), "pixel " + std::to_string(x) + "," + std::to_string(y));
                // Checks the CPU reference as well, so that it cannot share a wrong result with
                // the shader.
                expectPixelNear(want, under.at(x, y), "reference");
            }
        }
    }
}

// ---- Set 1: depth and one layer of transparency ----

// One quad over a 4 x 4 frame whose buffers hold the row's values everywhere. The source is
// (0.6, 0.3, 0.9) at alpha `a`: coloured records carry it straight, textured ones read it opaque
// from the texture with opacity a, which gives the same premultiplied colour.
struct DepthRow {
    std::string name;
    // A larger value is nearer: distance is 51.2 / z, so 0.5 is 102.4 units away. 0 means that
    // nothing is stored.
    float stored;             // depthBuffer
    // The layer has a single depth for everything composed into it; 0 belongs to an empty layer.
    float transparentDepth;   // transparentDepthBuffer
    Pixel transparent;        // transparentBuffer
    float z;
    float a;
    int blend;
    // After the draw. `output` is the render target (it starts as the frame colour).
    Pixel output;
    float depthAfter;
    float transparentDepthAfter;
    Pixel transparentAfter;
};

// Colour of both the target and the frame copy. If it is still in the output after a draw, the
// fragment was not written to the target.
const Pixel kFrameColour{0.2f, 0.1f, 0.0f, 0.4f};
// Premultiplied, like the other colours kept in the buffers.
const Pixel kLayer{0.1f, 0.2f, 0.3f, 0.5f};
const Pixel kNone{0, 0, 0, 0};

// The test colour premultiplied by `a`, with all four channels then scaled by the soft
// intersection factor `f`: source(1, 0.5) is (0.3, 0.15, 0.45, 0.5).
Pixel source(float a, float f = 1.0f)
{
    return {0.6f * a * f, 0.3f * a * f, 0.9f * a * f, a * f};
}

// z of a fragment `units` distance units behind the surface stored at depth d (51.2 / z is the distance).
float behind(float d, float units)
{
    // For d = 0.5 and 0.6 units the distance goes from 102.4 to 103, which gives about 0.4971.
    // Negative units move the fragment to the front. d must not be 0, since it is a divisor.
    return static_cast<float>(51.2 / (51.2 / static_cast<double>(d) + units));
}

const std::vector<DepthRow>& depthTable()
{
    // 51.2 / 100.4, about 0.50996: only slightly above 0.5, but nearer.
    const float front = behind(0.5f, -2.0f);  // two units in front of a surface at 0.5
    // At a stored surface the strength is f = 0.5 minus the units behind it: 0.5 at the surface,
    // 0.1 at 0.4 units, and a discard at 0.6. Translucent fragments go to the layer by depth. In
    // front, source(0.5) plus half of kLayer gives red 0.3 + 0.05 = 0.35; behind, kLayer plus half
    // of the source gives 0.1 + 0.15 = 0.25. For "add over the composed layer", red is 0.1 x 0.6 +
    // 0.2 + 0.6 = 0.86.
    static const std::vector<DepthRow> table = {
        {"nothing drawn: opaque stored, the empty layer moved to it", 0, 0, kNone, 0.5f, 1, 0, source(1), 0.5f, 0.5f,
         kNone},
        {"exactly at the stored depth: f = 0.5", 0.5f, 0, kNone, 0.5f, 1, 0, source(1, 0.5f), 0.5f, 0, kNone},
        {"0.6 units behind: discarded", 0.5f, 0, kNone, behind(0.5f, 0.6f), 1, 0, kFrameColour, 0.5f, 0, kNone},
        {"0.4 units behind: f = 0.1", 0.5f, 0, kNone, behind(0.5f, 0.4f), 1, 0, source(1, 0.1f), 0.5f, 0, kNone},
        {"two units in front: opaque", 0.5f, 0, kNone, front, 1, 0, source(1), front, front, kNone},
        {"alpha 0.98 goes to the layer", 0, 0, kNone, 0.5f, 0.98f, 0, kFrameColour, 0, 0.5f, source(0.98f)},
        {"alpha 0.99 is opaque", 0, 0, kNone, 0.5f, 0.99f, 0, source(0.99f), 0.5f, 0.5f, kNone},
        {"translucent in front of the layer: composed over it", 0, 0.4f, kLayer, 0.5f, 0.5f, 0, kFrameColour, 0, 0.5f,
         {0.35f, 0.25f, 0.6f, 0.75f}},
        {"translucent behind the layer: composed under it", 0, 0.6f, kLayer, 0.5f, 0.5f, 0, kFrameColour, 0, 0.6f,
         {0.25f, 0.275f, 0.525f, 0.75f}},
        {"opaque in front of the layer clears it", 0.3f, 0.4f, kLayer, 0.5f, 1, 0, source(1), 0.5f, 0.5f, kNone},
        {"opaque behind the layer keeps it", 0.3f, 0.6f, kLayer, 0.5f, 1, 0, source(1), 0.5f, 0.6f, kLayer},
        {"alpha below 0.001: discarded", 0, 0.4f, kLayer, 0.5f, 0.0005f, 0, kFrameColour, 0, 0.4f, kLayer},
        // Add (1): d.rgb x s.a + s.rgb. Layer behind the surface (T < D): d = layer x (1 - frame.a) + frame.
        {"add over the composed layer", 0.5f, 0.3f, kLayer, front, 1, 1, {0.86f, 0.52f, 1.08f, 1.0f}, front, front,
         kNone},
        {"add over the frame alone (T >= D)", 0.3f, 0.4f, kLayer, 0.5f, 1, 1, {0.8f, 0.4f, 0.9f, 1.0f}, 0.5f, 0.5f,
         kNone},
        // Multiply (3) at alpha 0.5: (d.rgb x s.rgb, s.a); the translucent result is stored, then discarded.
        {"a blend mode's translucent store survives its discard", 0, 0, kNone, 0.5f, 0.5f, 3, kFrameColour, 0, 0.5f,
         {0.06f, 0.015f, 0.0f, 0.5f}},
        {"add at half strength", 0.5f, 0.3f, kLayer, 0.5f, 1, 1, {0.43f, 0.26f, 0.54f, 0.5f}, 0.5f, 0.3f, kLayer},
    };
    return table;
}

struct AuxiliaryState {
    Image output, depth, transparentDepth, transparent, normal, normalTransparent;
};

// The output must be unbound before this is called. Without `normals` the two normal images stay
// empty, so a caller must not compare them.
AuxiliaryState readAll(Media::RenderBuffer& target, bool normals)
{
    AuxiliaryState state;
    state.output = readBack(target);
    state.depth = readBack(*target.getDepthBuffer());
    state.transparentDepth = readBack(*target.getTransparentDepthBuffer());
    state.transparent = readBack(*target.getTransparentBuffer());
    if (normals) {
        state.normal = readBack(*target.getNormalBuffer());
        state.normalTransparent = readBack(*target.getNormalTransparentBuffer());
    }
    return state;
}

std::unique_ptr<Media::RenderBuffer> presetFrame(float stored, float transparentDepth, const Pixel& transparent)
{
    auto target = frame(filled(4, 4, kFrameColour));
    // The depth formats hold one channel, so preset drops the three zeros.
    preset(target->getDepthBuffer()->texture, filled(4, 4, {stored, 0, 0, 0}));
    preset(target->getTransparentDepthBuffer()->texture, filled(4, 4, {transparentDepth, 0, 0, 0}));
    preset(target->getTransparentBuffer()->texture, filled(4, 4, transparent));
    return target;
}

// Channels from `channels` on are set to 0 on both sides, which takes them out of the comparison:
// with 1 only red counts, with 2 red and green.
void expectEverywhere(const Image& image, const Pixel& want, const std::string& what, int channels = 4)
{
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Pixel got = image.at(x, y);
            Pixel expected = want;
            for (int c = channels; c < 4; ++c) {
                got[static_cast<std::size_t>(c)] = expected[static_cast<std::size_t>(c)] = 0;
            }
            expectPixelNear(got, expected, what + " at " + std::to_string(x) + "," + std::to_string(y), 1e-3f);
        }
    }
}

TEST(ObjectShaders, DepthSetKeepsDepthAndOneTransparentLayer)
{
    // The texture is opaque, so the row's alpha reaches the shader through the vertex opacity
    // alone.
    auto texture = ShaderTest::upload(ShaderTest::blank(4, 4, {0.6f, 0.3f, 0.9f, 1.0f}));
    auto copy = ShaderTest::upload(filled(4, 4, kFrameColour));
    // Set 2 keeps depth and transparency the same way; its records carry a normal.
    for (const auto& row : depthTable()) {
        // Each row runs through four shader pairs, which must leave the same values behind.
        for (const auto& [set, textured] :
             std::initializer_list<std::pair<int, bool>>{{1, false}, {1, true}, {2, false}, {2, true}}) {
            SCOPED_TRACE(row.name + (textured ? " (textured, set " : " (coloured, set ") + std::to_string(set) + ")");
            // A new frame for each run, because the draw changes the buffers it starts from.
            auto target = presetFrame(row.stored, row.transparentDepth, row.transparent);
            setPixelProjection(4, 4, 1.0f, row.blend);
            bindTarget(*target, set);
            DrawInputs inputs;
            // Bound in each row, though only the rows with a blend mode read it.
            inputs.frameCopy = copy.get();
            if (textured) {
                inputs.texture = texture.get();
                const auto v = frameQuadUv(4, 4, row.a, row.z);
                if (set == 1) {
                    drawList(setOf(set, true), v, inputs);
                } else {
                    std::vector<Media::XYZ_UV_NORM> n;
                    for (const auto& c : v) {
                        // The same record with a normal placed between position and uv. The normal
                        // has no influence on the values checked here.
                        n.push_back({c.x, c.y, c.z, 0, 0, -1, c.u, c.v, c.alpha, c.tail});
                    }
                    drawList(setOf(set, true), n, inputs);
                }
            } else {
                const auto v = frameQuadColor(4, 4, {0.6f, 0.3f, 0.9f, row.a}, row.z);
                if (set == 1) {
                    drawList(setOf(set, false), v, inputs);
                } else {
                    std::vector<Media::XYZ_COL_NORM> n;
                    for (const auto& c : v) {
                        n.push_back({c.x, c.y, c.z, 0, 0, -1, c.r, c.g, c.b, c.a});
                    }
                    drawList(setOf(set, false), n, inputs);
                }
            }
            unbindTarget();
            // The normal buffers are left out even for set 2; the next test covers them.
            const AuxiliaryState after = readAll(*target, false);
            expectEverywhere(after.output, row.output, "output");
            expectEverywhere(after.depth, {row.depthAfter, 0, 0, 0}, "depthBuffer", 1);
            expectEverywhere(after.transparentDepth, {row.transparentDepthAfter, 0, 0, 0}, "transparentDepthBuffer", 1);
            expectEverywhere(after.transparent, row.transparentAfter, "transparentBuffer");
        }
    }
}

// ---- Set 2: normals ----

struct NormalRow {
    std::string name;
    float stored;
    float transparentDepth;
    Pixel transparent;
    // The fragment's alpha: 1 takes the opaque path, less goes to the layer.
    float a;
    bool backFace;
    std::array<float, 3> normal;     // as the vertices carry it
    // The first three channels are the unit normal, the fourth is the shine from the constant
    // buffer.
    Pixel normalAfter;               // normalBuffer
    Pixel normalTransparentAfter;    // normalTransparentBuffer
};

// What an opaque draw leaves in the layer's normal when it clears the layer. The -1 tells it from
// a zero normal, which is stored with its shine.
const Pixel kNoNormal{0, 0, 0, -1};
// Preset in both normal buffers. No row draws this normal or this shine, so finding it afterwards
// proves that the buffer was not written.
const Pixel kOldNormal{0.6f, 0.0f, 0.8f, 0.25f};

TEST(ObjectShaders, NormalSetKeepsTheNormalsOfOpaqueAndDominantTranslucentFragments)
{
    const float shine = 0.375f;
    // The rows of normalWorld as registers: a quarter turn, x to -y; the fourth components and
    // the fourth row are never read.
    float normalWorld[4][4] = {{0, -1, 0, 9}, {1, 0, 0, 9}, {0, 0, 1, 9}, {5, 5, 5, 5}};
    // Rotated row: each register's first three numbers dotted with (2, 0, 0) give (0, 2, 0),
    // normalised to (0, 1, 0); a 9 or 5 in the sum would show. Dominant in front: 0.5 >= 0.5 x 0.5
    // is written, while 0.3 >= 0.7 x 0.9 = 0.63 fails. Dominant behind: 0.2 < 0.8 x 0.5 = 0.4 is
    // written, while 0.5 < 0.5 x 0.5 fails. In the last row the fragment lies at the stored depth,
    // so it is only half as strong.
    const std::vector<NormalRow> table = {
        {"front face, normalised", 0, 0, kNone, 1, false, {0, 0, -3}, {0, 0, -1, shine}, kNoNormal},
        {"back face: negated", 0, 0, kNone, 1, true, {0, 0, -3}, {0, 0, 1, shine}, kNoNormal},
        {"rotated by the first three rows", 0, 0, kNone, 1, false, {2, 0, 0}, {0, 1, 0, shine}, kNoNormal},
        {"zero normal stays zero", 0, 0, kNone, 1, false, {0, 0, 0}, {0, 0, 0, shine}, kNoNormal},
        {"opaque clearing the layer resets its normal", 0.3f, 0.4f, kLayer, 1, false, {0, 0, -1}, {0, 0, -1, shine},
         kNoNormal},
        {"opaque behind the layer keeps its normal", 0.3f, 0.6f, kLayer, 1, false, {0, 0, -1}, {0, 0, -1, shine},
         kOldNormal},
        // In front: written when c.a >= (1 - c.a) x old.a.
        {"translucent in front, dominant", 0, 0.4f, {0.1f, 0.1f, 0.1f, 0.5f}, 0.5f, false, {0, 0, -1}, kOldNormal,
         {0, 0, -1, shine}},
        {"translucent in front, not dominant", 0, 0.4f, {0.1f, 0.1f, 0.1f, 0.9f}, 0.3f, false, {0, 0, -1},
         kOldNormal, kOldNormal},
        // Behind: written when old.a < (1 - old.a) x c.a.
        {"translucent behind, dominant", 0, 0.6f, {0.1f, 0.1f, 0.1f, 0.2f}, 0.5f, false, {0, 0, -1}, kOldNormal,
         {0, 0, -1, shine}},
        {"translucent behind, not dominant", 0, 0.6f, {0.1f, 0.1f, 0.1f, 0.5f}, 0.5f, false, {0, 0, -1},
         kOldNormal, kOldNormal},
        {"soft intersection writes no normal", 0.5f, 0, kNone, 1, false, {0, 0, -1}, kOldNormal, kOldNormal},
    };
    auto texture = ShaderTest::upload(ShaderTest::blank(4, 4, {0.6f, 0.3f, 0.9f, 1.0f}));
    auto copy = ShaderTest::upload(filled(4, 4, kFrameColour));
    auto& s = ShaderTest::set();
    for (const auto& row : table) {
        for (bool textured : {false, true}) {
            SCOPED_TRACE(row.name + (textured ? " (textured)" : " (coloured)"));
            auto target = presetFrame(row.stored, row.transparentDepth, row.transparent);
            preset(target->getNormalBuffer()->texture, filled(4, 4, kOldNormal));
            preset(target->getNormalTransparentBuffer()->texture, filled(4, 4, kOldNormal));
            setPixelProjection(4, 4, 1.0f, 0);
            // Has to follow setPixelProjection, which clears the buffer and with it shine.
            s.objectConstantData.shine = shine;
            // The row is picked by the start of its name, so renaming it would drop its matrix and
            // leave the identity.
            if (row.name.rfind("rotated", 0) == 0) {
                // Copied without transposing, because the array is already written as registers.
                std::memcpy(s.objectConstantData.normalWorld, normalWorld, sizeof normalWorld);
            }
            bindTarget(*target, 2);
            DrawInputs inputs;
            inputs.frameCopy = copy.get();
            const float z = 0.5f;
            const float x[4] = {0, 4, 4, 0};
            const float y[4] = {0, 0, 4, 4};
            // Clockwise on the screen is the front; the back face runs the other way round.
            const int front[6] = {0, 1, 3, 3, 1, 2};
            // Two corners of each triangle are swapped: 0, 1, 3 becomes 0, 3, 1. The same pixels
            // are covered, but the winding is reversed.
            const int back[6] = {0, 3, 1, 1, 3, 2};
            const int* order = row.backFace ? back : front;
            const auto& n = row.normal;
            if (textured) {
                inputs.texture = texture.get();
                std::vector<Media::XYZ_UV_NORM> v;
                for (int k = 0; k < 6; ++k) {
                    const int i = order[k];
                    // The tail gets a value that would stand out if a shader took it in as an
                    // input.
                    v.push_back({x[i], y[i], z, n[0], n[1], n[2], x[i] / 4, y[i] / 4, row.a, 123.0f});
                }
                drawList(setOf(2, true), v, inputs);
            } else {
                std::vector<Media::XYZ_COL_NORM> v;
                for (int k = 0; k < 6; ++k) {
                    const int i = order[k];
                    v.push_back({x[i], y[i], z, n[0], n[1], n[2], 0.6f, 0.3f, 0.9f, row.a});
                }
                drawList(setOf(2, false), v, inputs);
            }
            unbindTarget();
            const AuxiliaryState after = readAll(*target, true);
            expectEverywhere(after.normal, row.normalAfter, "normalBuffer");
            expectEverywhere(after.normalTransparent, row.normalTransparentAfter, "normalTransparentBuffer");
        }
    }
}

// ---- Set 3: shadow maps ----

struct ShadowDraw {
    // Here a smaller z is nearer, the reverse of the depth buffers of sets 1 and 2, and an
    // untouched map holds 1.
    float z;
    float opacity;  // textured: vertex opacity over a texture alpha of 0.8; coloured: the colour's alpha
};

TEST(ObjectShaders, ShadowSetKeepsTheNearestDepthAndItsSquare)
{
    struct Row {
        std::string name;
        // Drawn one after the other into the same map, so a row can show that the order does not
        // matter for the nearest depth.
        std::vector<ShadowDraw> draws;
        float kept;  // 1: the cleared map
    };
    // Textured opacity = 0.8 x vertex opacity; coloured opacity = the vertex alpha times 0.8 too
    // (the colour's alpha is set to 0.8 x opacity), so both kinds cross 0.5 at the same rows.
    const std::vector<Row> table = {
        {"one draw", {{0.6f, 1}}, 0.6f},
        {"the nearest of three", {{0.6f, 1}, {0.4f, 1}, {0.5f, 1}}, 0.4f},
        {"equal depth is not below", {{0.4f, 1}, {0.4f, 0.6f}}, 0.4f},
        {"opacity 0.48 discarded", {{0.3f, 0.6f}}, 1.0f},
        {"opacity 0.56 kept", {{0.3f, 0.7f}}, 0.3f},
        {"a discarded near draw leaves the far one", {{0.2f, 0.5f}, {0.7f, 1}}, 0.7f},
    };
    auto& d3dService = d3d();
    // Set before the shadow map is first asked for, so that the map has the 8 x 8 texels that the
    // quad and the projection assume.
    d3dService.shadowBufferSize = 8;
    // Alpha 0.8 times the vertex opacity decides the discard: 0.8 x 0.6 = 0.48 is dropped and 0.8
    // x 0.7 = 0.56 is kept.
    auto texture = ShaderTest::upload(ShaderTest::blank(8, 8, {0.4f, 0.4f, 0.4f, 0.8f}));
    auto& s = ShaderTest::set();
    for (const auto& row : table) {
        for (bool textured : {false, true}) {
            SCOPED_TRACE(row.name + (textured ? " (textured)" : " (coloured)"));
            Media::RenderBuffer target(Platform::Gpu::kFormatRgba16Float, 1, 0);
            target.createTexture2D(8, 8);
            // Two entries make index 1 valid; using the second one also shows that the map is
            // picked by its index.
            target.shadowBuffers.resize(2);
            // The map belongs to the target, so the reference is good only while the target lives.
            Media::ResourceBuffer& map = *target.getShadowBuffer(1);
            // The map holds two floats per texel, the depth and its square.
            ASSERT_EQ(map.format, Platform::Gpu::kFormatRg32Float);
            // Checks the starting state, because the first draw is compared with it: a depth of 1
            // and a square of 1.
            expectEverywhere(readBack(map), {1, 1, 0, 0}, "cleared map", 2);
            s.objectConstantData = {};
            s.objectConstantData.alpha = 1.0f;
            // The shadow shaders place vertices with lightProjection alone.
            storeTransposed(s.objectConstantData.projection, identity());
            // The ordinary projection is the identity, under which a quad of 8 pixels would reach
            // far outside clip space. If a shader used that one, part of the map would stay
            // untouched and the check would fail.
            storeTransposed(s.lightProjectionData, pixelsToClip(8, 8));
            for (const auto& draw : row.draws) {
                // Bound again for each draw, since unbindTarget ends the last one. The map keeps
                // its content in between, which lets the draws compete for the nearest depth.
                bindShadowMap(map);
                DrawInputs inputs;
                if (textured) {
                    inputs.texture = texture.get();
                    drawList(setOf(3, true), frameQuadUv(8, 8, draw.opacity, draw.z), inputs);
                } else {
                    drawList(setOf(3, false), frameQuadColor(8, 8, {0.5f, 0.5f, 0.5f, 0.8f * draw.opacity}, draw.z),
                             inputs);
                }
                unbindTarget();
            }
            // Every texel must hold the same pair, for example 0.4 and 0.16, or 1 and 1 if the
            // draws were discarded. The map has only two channels, so the other two are left out.
            expectEverywhere(readBack(map), {row.kept, row.kept * row.kept, 0, 0}, "shadow map", 2);
        }
    }
}

}  // namespace

}  // namespace object_shader_test
