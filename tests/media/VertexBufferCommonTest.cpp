/*
 * Checks how quads and triangles become vertices in a buffer, and how shader inputs become element
 * formats. The buffer tests write a shape by its number, then read the bytes back as records and
 * look at the order and the normals. Each corner carries a tag in u, which shows where it ended
 * up. The stride given to a buffer must match the record type read from it: 28 bytes without a
 * normal, 40 with one.
 */
#include "media/VertexBufferCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "media/VertexShader.h"

namespace {

using Media::XYZ_UV;
using Media::XYZ_UV_NORM;

// Copying avoids reading the byte storage through a pointer of another type. T must match the
// stride: 8 vertices of 28 bytes are 224 bytes, hence 8 records.
template <class T>
std::vector<T> records(const Media::VertexBufferCommon& buffer)
{
    std::vector<T> out(buffer.vertices.size() / sizeof(T));
    std::memcpy(out.data(), buffer.vertices.data(), out.size() * sizeof(T));
    return out;
}

// The multiples give the last four fields different values, so swapped fields would show.
XYZ_UV corner(float x, float y, float z, float tag)
{
    return {x, y, z, tag, tag * 2, tag * 3, tag * 4};
}

// Quad writers: corners tagged 1 to 4 come out in strip or list order at quad number i.
TEST(VertexBufferCommon, QuadWritersInStripAndListOrder)
{
    const XYZ_UV c[4] = {corner(0, 0, 0, 1), corner(1, 0, 0, 2), corner(1, 1, 0, 3), corner(0, 1, 0, 4)};
    // Both orders split the quad along corners 2 and 4: the strip 1, 2, 4, 3 shares that edge, and
    // the list spells out 1, 2, 4 and 4, 2, 3.
    const struct {
        std::uint32_t topology;
        std::uint32_t count;
        std::vector<float> tags;
    } cases[] = {
        {5, 8, {1, 2, 4, 3}},
        {4, 12, {1, 2, 4, 4, 2, 3}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.topology);
        Media::VertexBufferCommon buffer(k.count, k.topology, 28);
        buffer.writeQuad(1, c);
        const auto v = records<XYZ_UV>(buffer);
        // The tag count is also the number of vertices per quad, so quad 1 starts at vertex 4 in
        // the strip and 6 in the list.
        const std::size_t first = k.tags.size();
        for (std::size_t i = 0; i < k.tags.size(); ++i) {
            EXPECT_EQ(v[first + i].u, k.tags[i]);
            EXPECT_EQ(v[first + i].tail, k.tags[i] * 4);
            EXPECT_EQ(v[i].u, 0.0f);  // quad 0 untouched
        }
        // The normal of 9 is a marker; if any of it reached the 28-byte records, the byte
        // comparison below would fail.
        XYZ_UV_NORM n[4];
        for (int i = 0; i < 4; ++i) {
            n[i] = {c[i].x, c[i].y, c[i].z, 9, 9, 9, c[i].u, c[i].v, c[i].alpha, c[i].tail};
        }
        Media::VertexBufferCommon dropped(k.count, k.topology, 28);
        dropped.writeQuadDroppingNormals(1, n);
        EXPECT_EQ(dropped.vertices, buffer.vertices);
        Media::VertexBufferCommon wide(k.count, k.topology, 40);
        wide.writeQuad(0, n);
        EXPECT_EQ(records<XYZ_UV_NORM>(wide)[2].u, k.tags[2]);
    }
}

TEST(VertexBufferCommon, FaceNormalsAndTheFoldedQuad)
{
    // A flat quad in z = 0, clockwise seen from -z: normal along -z or +z, same on every vertex.
    const XYZ_UV flat[4] = {corner(0, 0, 0, 1), corner(1, 0, 0, 2), corner(1, 1, 0, 3), corner(0, 1, 0, 4)};
    Media::VertexBufferCommon strip(4, 5, 40);
    strip.writeQuadWithNormal(0, flat);
    auto v = records<XYZ_UV_NORM>(strip);
    // Only the axis is fixed here; the sign may be either, provided all four vertices share it.
    EXPECT_FLOAT_EQ(std::abs(v[0].nz), 1.0f);
    const std::vector<float> stripTags = {1, 2, 4, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].u, stripTags[i]);
        EXPECT_EQ(v[i].nz, v[0].nz);
    }
    // Corner 3 lifted far past the c1-c3 diagonal: the halves face opposite ways and the split moves.
    const XYZ_UV folded[4] = {corner(0, 0, 0, 1), corner(1, 0, 0, 2), corner(-2, -2, 0, 3), corner(0, 1, 0, 4)};
    Media::VertexBufferCommon list(6, 4, 40);
    list.writeQuadWithNormal(0, folded);
    v = records<XYZ_UV_NORM>(list);
    // Split along 2 and 4, the triangles have cross products of +1 and -5, which point opposite
    // ways. Along 1 and 3 both give -2, so the list becomes 2, 3, 1 and 1, 3, 4.
    const std::vector<float> listTags = {2, 3, 1, 1, 3, 4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].u, listTags[i]) << i;
    }
    // A degenerate quad gets the zero normal.
    const XYZ_UV point[4] = {corner(1, 1, 1, 1), corner(1, 1, 1, 2), corner(1, 1, 1, 3), corner(1, 1, 1, 4)};
    Media::VertexBufferCommon zero(4, 5, 40);
    zero.writeQuadWithNormal(0, point);
    v = records<XYZ_UV_NORM>(zero);
    // All edges have length zero, and dividing by that length would give NaN, which fails these
    // comparisons.
    EXPECT_EQ(v[0].nx, 0.0f);
    EXPECT_EQ(v[0].ny, 0.0f);
    EXPECT_EQ(v[0].nz, 0.0f);
    // Triangles: three vertices at 3i whatever the topology, normal of cross(c2 - c0, c1 - c0).
    const XYZ_UV tri[3] = {corner(0, 0, 0, 1), corner(1, 0, 0, 2), corner(0, 1, 0, 3)};
    Media::VertexBufferCommon triangles(6, 5, 40);
    triangles.writeTriangleWithNormal(1, tri);
    v = records<XYZ_UV_NORM>(triangles);
    EXPECT_EQ(v[3].u, 1.0f);
    EXPECT_EQ(v[5].u, 3.0f);
    // c2 - c0 is (0, 1, 0) and c1 - c0 is (1, 0, 0); the z of their cross product is 0 * 0 - 1 * 1
    // = -1.
    EXPECT_FLOAT_EQ(v[4].nz, -1.0f);
}

TEST(VertexBufferCommon, InputLayoutFormatsFromTheSignature)
{
    using Platform::Gpu::Shader::ComponentType;
    using Platform::Gpu::Shader::SignatureParameter;
    // Gaps below the highest mask bit don't matter: with Float32, mask 8 gives 2 just as mask 15
    // does for COLOR. Mask 0, mask 17 and the Unknown type give 0.
    const struct {
        const char* semantic;
        std::uint32_t mask;
        ComponentType type;
        std::uint32_t format;
    } cases[] = {
        {"POSITION", 15, ComponentType::Float32, 6},  // three floats even when declared with four
        {"NORMAL", 15, ComponentType::Sint32, 8},
        {"COLOR", 15, ComponentType::Float32, 2},
        {"COLOR", 15, ComponentType::Uint32, 3},
        {"TEXUV", 3, ComponentType::Float32, 16},
        {"TEXUV", 2, ComponentType::Sint32, 18},
        {"BLEND", 1, ComponentType::Uint32, 42},
        {"BLEND", 1, ComponentType::Sint32, 43},
        {"BLEND", 1, ComponentType::Float32, 41},
        {"POS3", 7, ComponentType::Uint32, 7},
        {"POS3", 4, ComponentType::Float32, 6},
        {"POS4", 8, ComponentType::Float32, 2},
        {"POS4", 8, ComponentType::Sint32, 4},
        {"NONE", 0, ComponentType::Float32, 0},
        {"ODD", 17, ComponentType::Float32, 0},
        {"ODD", 3, ComponentType::Unknown, 0},
        {"TEXCOORD", 3, ComponentType::Uint32, 17},
    };
    std::vector<SignatureParameter> inputs;
    for (const auto& c : cases) {
        SignatureParameter p;
        p.semanticName = c.semantic;
        p.mask = c.mask;
        p.componentType = c.type;
        EXPECT_EQ(Media::VertexShader::inputFormat(p), c.format) << c.semantic << " " << c.mask;
        inputs.push_back(p);
    }
    // Inputs whose format is 0 still produce an element, so indices in both lists correspond.
    const auto elements = Media::VertexShader::inputElements(inputs);
    ASSERT_EQ(elements.size(), inputs.size());
    EXPECT_EQ(elements[0].offset, Platform::Gpu::kAppendAlignedElement);
    EXPECT_EQ(elements[2].semanticName, "COLOR");
}

}  // namespace
