/*
 * Names one concrete quad list for each of the four vertex records; drawing, shader choice and
 * appending come from the quad template, so a class here adds nothing but the creation of its own
 * kind.
 */
#pragma once

#include <memory>

#include "media/VertexListTemplate.h"

namespace Media {

class VertexListQuadPosUv : public VertexListQuadTemplate<XYZ_UV> {
public:
    std::shared_ptr<VertexList> createInstance() const override;
};

class VertexListQuadPosUvNorm : public VertexListQuadTemplate<XYZ_UV_NORM> {
public:
    std::shared_ptr<VertexList> createInstance() const override;
};

class VertexListQuadPosColor : public VertexListQuadTemplate<XYZ_COL> {
public:
    std::shared_ptr<VertexList> createInstance() const override;
};

class VertexListQuadPosColorNorm : public VertexListQuadTemplate<XYZ_COL_NORM> {
public:
    std::shared_ptr<VertexList> createInstance() const override;
};

}  // namespace Media
