#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/VertexRecord.h"
#include "platform/gpu/Objects.h"

namespace Media {

// Vertices kept on the CPU and in a GPU buffer, drawn with one topology
// (5 triangle strip, 4 triangle list).
class VertexBufferCommon {
public:
    VertexBufferCommon(std::uint32_t vertexCount, std::uint32_t topology, std::uint32_t stride);
    ~VertexBufferCommon();
    VertexBufferCommon(const VertexBufferCommon&) = delete;
    VertexBufferCommon& operator=(const VertexBufferCommon&) = delete;

    void create(const void* vertices, std::uint32_t count, std::uint32_t vertexStride);
    void update();

    // Quad or triangle number i into the CPU copy. Strips take four vertices per quad
    // (c0, c1, c3, c2), lists six (c0, c1, c3, c3, c1, c2).
    void writeQuad(std::uint32_t i, const XYZ_UV corners[4]);
    void writeQuad(std::uint32_t i, const XYZ_COL corners[4]);
    // The normals are dropped: 28-byte vertices.
    void writeQuadDroppingNormals(std::uint32_t i, const XYZ_UV_NORM corners[4]);
    // 40-byte vertices with the quad's face normal; a quad folded along c1-c3 is split along c0-c2.
    void writeQuadWithNormal(std::uint32_t i, const XYZ_UV corners[4]);
    void writeQuad(std::uint32_t i, const XYZ_UV_NORM corners[4]);
    // Three 40-byte vertices at 3i with the triangle's normal, whatever the topology.
    void writeTriangleWithNormal(std::uint32_t i, const XYZ_UV corners[3]);

    std::shared_ptr<Platform::Gpu::VertexBuffer> buffer;
    std::uint32_t vertexCount;
    std::uint32_t stride;
    std::uint32_t topology;
    std::vector<std::uint8_t> vertices;

private:
    void place(std::uint32_t i, const void* const corners[4], std::uint32_t size);
};

}  // namespace Media
