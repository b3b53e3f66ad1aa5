/*
 * Draws vertex lists and appends transformed copies of one list to another. A draw groups the
 * stored records into quads or triangles, has a writer chosen by record type lay them out as
 * 28-byte or 40-byte vertices, uploads the result and draws it. A list of exactly one quad goes
 * through a persistent buffer in the shared shader set, while other lists get a buffer for that
 * draw alone. The draw methods here bind no shaders, so a useShaderSet call with a matching vertex
 * layout has to come first.
 */
#include "media/VertexListTemplate.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/VertexBufferCommon.h"
#include "media/VertexShader.h"
#include "media/resource/ShaderResource.h"

namespace Media {

namespace {

using Resource::ShaderSet;

// Pointers to members rather than to shaders, so the tables can be constants and are applied to
// whichever ShaderSet is current when binding.
struct SetMembers {
    VertexShader ShaderSet::*vertex;
    PixelShader ShaderSet::*pixel;
};

constexpr SetMembers kUvSets[4] = {
    {&ShaderSet::uvPlainVertexShader, &ShaderSet::uvPlainPixelShader},
    {&ShaderSet::uvDepthVertexShader, &ShaderSet::uvDepthPixelShader},
    {&ShaderSet::uvNormalVertexShader, &ShaderSet::uvNormalPixelShader},
    {&ShaderSet::uvShadowVertexShader, &ShaderSet::uvShadowPixelShader},
};

constexpr SetMembers kColorSets[4] = {
    {&ShaderSet::colorPlainVertexShader, &ShaderSet::colorPlainPixelShader},
    {&ShaderSet::colorDepthVertexShader, &ShaderSet::colorDepthPixelShader},
    {&ShaderSet::colorNormalVertexShader, &ShaderSet::colorNormalPixelShader},
    {&ShaderSet::colorShadowVertexShader, &ShaderSet::colorShadowPixelShader},
};

template <class Record>
constexpr bool kUvRecord = std::is_same_v<Record, XYZ_UV> || std::is_same_v<Record, XYZ_UV_NORM>;

template <class Record>
constexpr bool kNormalRecord = std::is_same_v<Record, XYZ_UV_NORM> || std::is_same_v<Record, XYZ_COL_NORM>;

// The index, 0 to 3, is not range-checked. The record type chooses only between the uv and colour
// tables; whether it stores normals plays no part, so the caller pairs the set with the right draw
// method.
template <class Record>
void bindSet(int index)
{
    ShaderSet& set = *Resource::ShaderResources::get().set;
    const SetMembers& members = (kUvRecord<Record> ? kUvSets : kColorSets)[index];
    const VertexShader& vertex = set.*members.vertex;
    auto& d3d = Direct3DService::Get();
    d3d.bindVertexShader(vertex.shader);
    // The context keeps the layout apart from the shader; setting it again costs no GL call.
    d3d.context->iaSetInputLayout(vertex.inputLayout);
    d3d.bindPixelShader((set.*members.pixel).shader);
}

// The writers take uv records. A colour record has the same layout, r, g, b, a lying where
// u, v, alpha and the tail do, and the writers move those words without reading them.
template <class To, class From, std::size_t N>
std::array<To, N> relaid(const From* records)
{
    // Equal sizes keep the copy from reading past the last record. Copying bytes also avoids
    // reading one struct type through a pointer to another.
    static_assert(sizeof(To) == sizeof(From));
    std::array<To, N> out;
    std::memcpy(out.data(), records, sizeof(To) * N);
    return out;
}

// Overloads for 28-byte output; the record type of the list picks one at compile time.
void writePlainQuad(VertexBufferCommon& b, std::uint32_t i, const XYZ_UV* c) { b.writeQuad(i, c); }
void writePlainQuad(VertexBufferCommon& b, std::uint32_t i, const XYZ_COL* c) { b.writeQuad(i, c); }
void writePlainQuad(VertexBufferCommon& b, std::uint32_t i, const XYZ_UV_NORM* c)
{
    b.writeQuadDroppingNormals(i, c);
}
void writePlainQuad(VertexBufferCommon& b, std::uint32_t i, const XYZ_COL_NORM* c)
{
    // The temporary array lives until the end of this full expression, so the pointer stays valid
    // for the whole write.
    b.writeQuadDroppingNormals(i, relaid<XYZ_UV_NORM, XYZ_COL_NORM, 4>(c).data());
}

// Overloads for 40-byte output: records without normals get a computed face normal, records with
// normals keep theirs.
void writeNormalQuad(VertexBufferCommon& b, std::uint32_t i, const XYZ_UV* c) { b.writeQuadWithNormal(i, c); }
void writeNormalQuad(VertexBufferCommon& b, std::uint32_t i, const XYZ_COL* c)
{
    b.writeQuadWithNormal(i, relaid<XYZ_UV, XYZ_COL, 4>(c).data());
}
void writeNormalQuad(VertexBufferCommon& b, std::uint32_t i, const XYZ_UV_NORM* c) { b.writeQuad(i, c); }
void writeNormalQuad(VertexBufferCommon& b, std::uint32_t i, const XYZ_COL_NORM* c)
{
    b.writeQuad(i, relaid<XYZ_UV_NORM, XYZ_COL_NORM, 4>(c).data());
}

// 40-byte records lose bytes 12 to 23; 28-byte records are copied as they are.
template <class Record>
void writePlainTriangle(VertexBufferCommon& b, std::uint32_t i, const Record* c)
{
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Writes straight into the CPU copy and relies on drawList having sized it for three
        // vertices per triangle. Triangle 2 begins at vertex 6, byte 168.
        std::uint8_t* to = b.vertices.data() + static_cast<std::size_t>(3 * i + k) * 28;
        const auto* from = reinterpret_cast<const std::uint8_t*>(c + k);
        if constexpr (kNormalRecord<Record>) {
            std::memcpy(to, from, 12);
            std::memcpy(to + 12, from + 24, 16);
        } else {
            std::memcpy(to, from, 28);
        }
    }
}

template <class Record>
void writeNormalTriangle(VertexBufferCommon& b, std::uint32_t i, const Record* c)
{
    if constexpr (kNormalRecord<Record>) {
        // The record already has the 40-byte output form, so the three go over in one copy.
        std::memcpy(b.vertices.data() + static_cast<std::size_t>(3 * i) * 40, c, 3 * sizeof(Record));
    } else {
        b.writeTriangleWithNormal(i, relaid<XYZ_UV, Record, 3>(c).data());
    }
}

// A buffer made for one draw and released when it returns. Without a whole primitive
// there is nothing to draw, and a zero-byte buffer would only fail.
template <class Record, class Write>
void drawList(const std::vector<Record>& vertices, std::uint32_t perPrimitive, std::uint32_t outPerPrimitive,
              std::uint32_t stride, Write write)
{
    // Integer division drops an incomplete last primitive: 10 vertices at 4 per quad make 2 quads,
    // which become 12 list vertices.
    const std::size_t primitives = vertices.size() / perPrimitive;
    if (primitives == 0) {
        return;
    }
    const auto count = static_cast<std::uint32_t>(primitives * outPerPrimitive);
    VertexBufferCommon list(count, Platform::Gpu::kTopologyTriangleList, stride);
    for (std::size_t i = 0; i < primitives; ++i) {
        write(list, static_cast<std::uint32_t>(i), vertices.data() + i * perPrimitive);
    }
    list.create(list.vertices.data(), count, stride);
    auto& d3d = Direct3DService::Get();
    d3d.drawVertexBuffer(list);
    // Unbinds the buffer before the local list that owns it goes out of scope.
    d3d.context->iaSetVertexBuffer(nullptr, 0, 0);
}

// The lone quad: the persistent strip buffer, all four vertices rewritten, updated in place.
template <class Record, class Write>
void drawSingleQuad(VertexBufferCommon& quad, const Record* corners, Write write)
{
    // The buffer's own topology decides the vertex order, and its array must already have room for
    // the four vertices at this writer's size.
    write(quad, 0, corners);
    quad.update();
    Direct3DService::Get().drawVertexBuffer(quad);
}

struct Point {
    float x, y, z;
};

// Divides by w, which is 1 when the matrix's last column is (0, 0, 0, 1). With m[12] = 5 and the
// rest identity, (1, 2, 3) becomes (6, 2, 3).
Point transformed(const VertexList::Matrix& m, float x, float y, float z)
{
    const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
    return {(x * m[0] + y * m[4] + z * m[8] + m[12]) / w, (x * m[1] + y * m[5] + z * m[9] + m[13]) / w,
            (x * m[2] + y * m[6] + z * m[10] + m[14]) / w};
}

}  // namespace

template <class Record>
void VertexListTemplate<Record>::useShaderSet0()
{
    bindSet<Record>(0);
}

template <class Record>
void VertexListTemplate<Record>::useShaderSet1()
{
    bindSet<Record>(1);
}

template <class Record>
void VertexListTemplate<Record>::useShaderSet2()
{
    bindSet<Record>(2);
}

template <class Record>
void VertexListTemplate<Record>::useShaderSet3()
{
    bindSet<Record>(3);
}

template <class Record>
bool VertexListTemplate<Record>::empty() const
{
    return vertices.empty();
}

template <class Record>
void VertexListTemplate<Record>::appendTransformed(const std::shared_ptr<VertexList>& source, const Matrix& matrix,
                                                   float alphaFactor)
{
    // The cast asks for the record type, not the primitive, so a quad list and a triangle list of
    // one record type can be mixed without regrouping. A null source also ends here.
    const auto* other = dynamic_cast<const VertexListTemplate<Record>*>(source.get());
    if (other == nullptr) {
        return;
    }
    // Indexed, so that a list appended to itself reads only its old vertices.
    const std::size_t count = other->vertices.size();
    // Growing once up front keeps push_back from reallocating inside the loop.
    const std::size_t combined = vertices.size() + count;
    if (combined > vertices.capacity()) {
        vertices.reserve(combined);
    }
    for (std::size_t i = 0; i < count; ++i) {
        Record out = other->vertices[i];
        const Point p = transformed(matrix, out.x, out.y, out.z);
        // The normal is found by moving its tip and subtracting the moved position, so a
        // translation cancels out and a scale of 2 doubles it. This must precede the writes to x,
        // y and z, since the tip needs the old position.
        if constexpr (kNormalRecord<Record>) {
            // Not normalised again: a scaling matrix scales the normal too.
            const Point q = transformed(matrix, out.x + out.nx, out.y + out.ny, out.z + out.nz);
            out.nx = q.x - p.x;
            out.ny = q.y - p.y;
            out.nz = q.z - p.z;
        }
        out.x = p.x;
        out.y = p.y;
        out.z = p.z;
        if constexpr (kUvRecord<Record>) {
            out.alpha *= alphaFactor;
        } else {
            out.a *= alphaFactor;
        }
        vertices.push_back(out);
    }
}

template <class Record>
void VertexListTemplate<Record>::reserveAppends(const std::shared_ptr<VertexList>& source, std::size_t copies)
{
    const auto* other = dynamic_cast<const VertexListTemplate<Record>*>(source.get());
    // An empty source must leave here, because its size is the divisor below.
    if (other == nullptr || other->vertices.empty()) {
        return;
    }
    const std::size_t each = other->vertices.size();
    // Dividing the remaining room avoids an overflow that each * copies could hide. With 8
    // vertices held, 10 copies of a 4-vertex source ask for 48.
    if (copies > (vertices.max_size() - vertices.size()) / each) {
        throw std::length_error("Media::VertexListTemplate::reserveAppends");
    }
    const std::size_t combined = vertices.size() + each * copies;
    if (combined > vertices.capacity()) {
        vertices.reserve(combined);
    }
}

template <class Record>
void VertexListQuadTemplate<Record>::draw()
{
    const auto& vertices = this->vertices;
    // The lambda wraps the overload set, which could not be passed as a template argument by name.
    const auto write = [](VertexBufferCommon& b, std::uint32_t i, const Record* c) { writePlainQuad(b, i, c); };
    // Exactly four vertices take the strip path; 8 become 12 list vertices, and fewer than four
    // draw nothing.
    if (vertices.size() == 4) {
        drawSingleQuad(Resource::ShaderResources::get().set->colorQuadBuffer, vertices.data(), write);
    } else {
        drawList(vertices, 4, 6, 28, write);
    }
}

template <class Record>
void VertexListQuadTemplate<Record>::drawWithNormal()
{
    const auto& vertices = this->vertices;
    const auto write = [](VertexBufferCommon& b, std::uint32_t i, const Record* c) { writeNormalQuad(b, i, c); };
    if (vertices.size() == 4) {
        // A separate persistent buffer from the one in draw, since these vertices take 40 bytes
        // instead of 28.
        drawSingleQuad(Resource::ShaderResources::get().set->normalQuadBuffer, vertices.data(), write);
    } else {
        drawList(vertices, 4, 6, 40, write);
    }
}

template <class Record>
void VertexListTriangleTemplate<Record>::draw()
{
    drawList(this->vertices, 3, 3, 28, writePlainTriangle<Record>);
}

template <class Record>
void VertexListTriangleTemplate<Record>::drawWithNormal()
{
    drawList(this->vertices, 3, 3, 40, writeNormalTriangle<Record>);
}

// These match the extern declarations in the header. A further record type needs entries in both
// places, quad writer overloads, and a place in the two record-type constants above.
template class VertexListTemplate<XYZ_UV>;
template class VertexListTemplate<XYZ_UV_NORM>;
template class VertexListTemplate<XYZ_COL>;
template class VertexListTemplate<XYZ_COL_NORM>;
template class VertexListQuadTemplate<XYZ_UV>;
template class VertexListQuadTemplate<XYZ_UV_NORM>;
template class VertexListQuadTemplate<XYZ_COL>;
template class VertexListQuadTemplate<XYZ_COL_NORM>;
template class VertexListTriangleTemplate<XYZ_UV>;
template class VertexListTriangleTemplate<XYZ_UV_NORM>;
template class VertexListTriangleTemplate<XYZ_COL>;
template class VertexListTriangleTemplate<XYZ_COL_NORM>;

}  // namespace Media
