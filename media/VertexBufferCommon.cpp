/*
 * Lays out quads and triangles as vertices in a CPU byte array and sends that array to a GPU
 * buffer. The quad writers turn four corners into strip or list order according to the topology,
 * then copy the vertices to the slot of quad i, through place or on their own. A write touches the
 * CPU copy alone, so it has to come before the update or create that uploads it. A vertex that
 * would end beyond the array is left out, so the constructor's size limits what can be stored.
 */
#include "media/VertexBufferCommon.h"

#include <cmath>
#include <cstring>

#include "core/Exception.h"
#include "media/Direct3DService.h"

namespace Media {

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Zero length gives (0, 0, 0); an infinite length gives NaN.
Vec3 normalised(const Vec3& v)
{
    const float length = std::sqrt(dot(v, v));
    if (length == 0.0f) {
        return {0.0f, 0.0f, 0.0f};
    }
    return {v.x / length, v.y / length, v.z / length};
}

Vec3 positionOf(const XYZ_UV& c) { return {c.x, c.y, c.z}; }

XYZ_UV_NORM withNormal(const XYZ_UV& c, const Vec3& n)
{
    return {c.x, c.y, c.z, n.x, n.y, n.z, c.u, c.v, c.alpha, c.tail};
}

}  // namespace

// The byte count is widened before the multiplication; four vertices of 28 bytes give 112 zeroed
// bytes. No GPU buffer exists yet.
VertexBufferCommon::VertexBufferCommon(std::uint32_t vertexCount, std::uint32_t topology, std::uint32_t stride)
    : vertexCount(vertexCount), stride(stride), topology(topology),
      vertices(static_cast<std::size_t>(vertexCount) * stride, 0)
{
}

VertexBufferCommon::~VertexBufferCommon()
{
    vertices.clear();
    buffer.reset();
}

// Takes its bytes from the caller and leaves the CPU copy as it is, though count and stride are
// replaced. The old buffer reference is dropped before a new buffer is requested.
void VertexBufferCommon::create(const void* data, std::uint32_t count, std::uint32_t vertexStride)
{
    vertexCount = count;
    stride = vertexStride;
    buffer.reset();
    const auto hr = Direct3DService::Get().device->createVertexBuffer(count * vertexStride, data, buffer);
    System::checkHResult(hr, "Direct3DService::Get().device->createVertexBuffer", "Media::VertexBufferCommon::create");
}

void VertexBufferCommon::update()
{
    // The first update makes the buffer and later ones overwrite it in place. No length is passed
    // on, so the CPU copy has to keep the size the buffer was made with.
    if (buffer) {
        Direct3DService::Get().context->updateSubresource(buffer, vertices.data());
    } else {
        create(vertices.data(), vertexCount, stride);
    }
}

void VertexBufferCommon::place(std::uint32_t i, const void* const c[4], std::uint32_t size)
{
    const bool strip = topology == 5;
    // In a list of 28-byte vertices, quad 1 begins at vertex 6 and fills bytes 168 to 335; in a
    // strip it begins at vertex 4, byte 112.
    const std::uint32_t first = strip ? 4 * i : 6 * i;
    static const int stripOrder[4] = {0, 1, 3, 2};
    static const int listOrder[6] = {0, 1, 3, 3, 1, 2};
    const int* order = strip ? stripOrder : listOrder;
    const std::uint32_t n = strip ? 4 : 6;
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::size_t at = static_cast<std::size_t>(first + k) * size;
        if (at + size <= vertices.size()) {
            std::memcpy(vertices.data() + at, c[order[k]], size);
        }
    }
}

void VertexBufferCommon::writeQuad(std::uint32_t i, const XYZ_UV corners[4])
{
    const void* c[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
    place(i, c, sizeof(XYZ_UV));
}

void VertexBufferCommon::writeQuad(std::uint32_t i, const XYZ_COL corners[4])
{
    const void* c[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
    place(i, c, sizeof(XYZ_COL));
}

void VertexBufferCommon::writeQuadDroppingNormals(std::uint32_t i, const XYZ_UV_NORM corners[4])
{
    XYZ_UV flat[4];
    for (int k = 0; k < 4; ++k) {
        const auto& s = corners[k];
        flat[k] = {s.x, s.y, s.z, s.u, s.v, s.alpha, s.tail};
    }
    writeQuad(i, flat);
}

void VertexBufferCommon::writeQuad(std::uint32_t i, const XYZ_UV_NORM corners[4])
{
    const void* c[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
    place(i, c, sizeof(XYZ_UV_NORM));
}

void VertexBufferCommon::writeQuadWithNormal(std::uint32_t i, const XYZ_UV corners[4])
{
    const Vec3 p0 = positionOf(corners[0]);
    const Vec3 p1 = positionOf(corners[1]);
    const Vec3 p2 = positionOf(corners[2]);
    const Vec3 p3 = positionOf(corners[3]);
    // Normals of triangles (c0, c1, c3) and (c3, c1, c2), each as long as twice the triangle's
    // area, so the larger one weighs more in the sum. For corners (-1,-1), (1,-1), (1,1), (-1,1)
    // at z 0 both are (0, 0, -4) and n becomes (0, 0, -1).
    const Vec3 a = cross(sub(p3, p0), sub(p1, p0));
    const Vec3 b = cross(sub(p2, p3), sub(p1, p3));
    const Vec3 n = normalised({a.x + b.x, a.y + b.y, a.z + b.z});
    // Strip order of the four: (c0, c1, c3, c2), or (c1, c2, c0, c3) for a quad folded along c1-c3.
    const bool folded = dot(a, b) < 0.0f;
    const int order[4] = {folded ? 1 : 0, folded ? 2 : 1, folded ? 0 : 3, folded ? 3 : 2};
    XYZ_UV_NORM v[4];
    for (int k = 0; k < 4; ++k) {
        v[k] = withNormal(corners[order[k]], n);
    }
    const bool strip = topology == 5;
    const int* sequence = nullptr;
    static const int stripSequence[4] = {0, 1, 2, 3};
    // These are positions in v, not corner numbers: a folded quad comes out as c1, c2, c0, c0, c2,
    // c3, its triangles sharing the edge c0-c2.
    static const int listSequence[6] = {0, 1, 2, 2, 1, 3};
    sequence = strip ? stripSequence : listSequence;
    const std::uint32_t count = strip ? 4 : 6;
    const std::uint32_t first = strip ? 4 * i : 6 * i;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::size_t at = static_cast<std::size_t>(first + k) * sizeof(XYZ_UV_NORM);
        if (at + sizeof(XYZ_UV_NORM) <= vertices.size()) {
            std::memcpy(vertices.data() + at, &v[sequence[k]], sizeof(XYZ_UV_NORM));
        }
    }
}

void VertexBufferCommon::writeTriangleWithNormal(std::uint32_t i, const XYZ_UV corners[3])
{
    const Vec3 p0 = positionOf(corners[0]);
    // Same winding sense as the quad normal: corners (0,0,0), (1,0,0), (0,1,0) give (0, 0, -1).
    // Corners on one line give a zero normal.
    const Vec3 n = normalised(cross(sub(positionOf(corners[2]), p0), sub(positionOf(corners[1]), p0)));
    for (std::uint32_t k = 0; k < 3; ++k) {
        const XYZ_UV_NORM v = withNormal(corners[k], n);
        const std::size_t at = static_cast<std::size_t>(3 * i + k) * sizeof(XYZ_UV_NORM);
        if (at + sizeof(XYZ_UV_NORM) <= vertices.size()) {
            std::memcpy(vertices.data() + at, &v, sizeof v);
        }
    }
}

}  // namespace Media
