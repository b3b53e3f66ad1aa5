/*
 * Names one concrete triangle list for each of the four vertex records; three consecutive vertices
 * form a triangle, and everything but the creation of a fresh list of the same kind is inherited
 * from the triangle template.
 */
#pragma once

#include <memory>

#include "media/VertexListTemplate.h"

namespace Media {

class VertexListTrianglePosUv : public VertexListTriangleTemplate<XYZ_UV> {
public:
    std::shared_ptr<VertexList> createInstance() const override;
};

class VertexListTrianglePosUvNorm : public VertexListTriangleTemplate<XYZ_UV_NORM> {
public:
    std::shared_ptr<VertexList> createInstance() const override;
};

class VertexListTrianglePosColor : public VertexListTriangleTemplate<XYZ_COL> {
public:
    std::shared_ptr<VertexList> createInstance() const override;
};

class VertexListTrianglePosColorNorm : public VertexListTriangleTemplate<XYZ_COL_NORM> {
public:
    std::shared_ptr<VertexList> createInstance() const override;
};

}  // namespace Media
