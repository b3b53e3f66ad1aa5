#pragma once

#include <memory>
#include <vector>

#include "media/VertexList.h"
#include "media/VertexRecord.h"

namespace Media {

// A list that owns its vertices; shader sets follow the record type (uv or colour pair).
template <class Record>
class VertexListTemplate : public VertexList {
public:
    void useShaderSet0() override;
    void useShaderSet1() override;
    void useShaderSet2() override;
    void useShaderSet3() override;
    bool empty() const override;
    void appendTransformed(const std::shared_ptr<VertexList>& source, const Matrix& matrix,
                           float alphaFactor) override;
    void reserveAppends(const std::shared_ptr<VertexList>& source, std::size_t copies) override;

    std::vector<Record> vertices;
};

// Four consecutive vertices make a quad; a lone quad draws through the shared strip buffers.
template <class Record>
class VertexListQuadTemplate : public VertexListTemplate<Record> {
public:
    void draw() override;
    void drawWithNormal() override;
};

// Three consecutive vertices make a triangle.
template <class Record>
class VertexListTriangleTemplate : public VertexListTemplate<Record> {
public:
    void draw() override;
    void drawWithNormal() override;
};

// The four record types are the only ones; the bodies live in the .cpp.
extern template class VertexListTemplate<XYZ_UV>;
extern template class VertexListTemplate<XYZ_UV_NORM>;
extern template class VertexListTemplate<XYZ_COL>;
extern template class VertexListTemplate<XYZ_COL_NORM>;
extern template class VertexListQuadTemplate<XYZ_UV>;
extern template class VertexListQuadTemplate<XYZ_UV_NORM>;
extern template class VertexListQuadTemplate<XYZ_COL>;
extern template class VertexListQuadTemplate<XYZ_COL_NORM>;
extern template class VertexListTriangleTemplate<XYZ_UV>;
extern template class VertexListTriangleTemplate<XYZ_UV_NORM>;
extern template class VertexListTriangleTemplate<XYZ_COL>;
extern template class VertexListTriangleTemplate<XYZ_COL_NORM>;

}  // namespace Media
