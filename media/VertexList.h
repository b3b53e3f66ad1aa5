#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace Media {

// Geometry handed to the GPU: vertices of one record type, read as quads or triangles.
// Producers push vertices into the list's public array, bind a shader set and draw.
class VertexList {
public:
    // Row-major, points as row vectors: p' = (x, y, z, 1) M.
    using Matrix = std::array<float, 16>;

    virtual ~VertexList();

    // A triangle list without normals (28-byte vertices).
    virtual void draw() = 0;
    // A triangle list with 40-byte vertices: stored normals, or face normals for 28-byte records.
    virtual void drawWithNormal() = 0;
    // 0 plain, 1 depth and transparency, 2 normals (40-byte layouts), 3 shadow map.
    virtual void useShaderSet0() = 0;
    virtual void useShaderSet1() = 0;
    virtual void useShaderSet2() = 0;
    virtual void useShaderSet3() = 0;
    virtual std::shared_ptr<VertexList> createInstance() const = 0;
    virtual bool empty() const = 0;
    // Appends the source's vertices moved by the matrix, alpha times `alphaFactor`;
    // a source of another record type appends nothing.
    virtual void appendTransformed(const std::shared_ptr<VertexList>& source, const Matrix& matrix,
                                   float alphaFactor) = 0;
    // Room for `copies` more appends of the source, so that a run of appends moves the list's
    // vertices once, not at every append; a source of another record type changes nothing.
    virtual void reserveAppends(const std::shared_ptr<VertexList>& source, std::size_t copies) = 0;

protected:
    VertexList() = default;
    VertexList(const VertexList&) = default;
    VertexList& operator=(const VertexList&) = default;
};

}  // namespace Media
