/*
 * Gives the four triangle lists their factory method: createInstance returns a new, empty list of
 * the same record type, so a caller holding the base class can start another without knowing that
 * type.
 */
#include "media/VertexListTriangle.h"

namespace Media {

std::shared_ptr<VertexList> VertexListTrianglePosUv::createInstance() const
{
    return std::make_shared<VertexListTrianglePosUv>();
}

std::shared_ptr<VertexList> VertexListTrianglePosUvNorm::createInstance() const
{
    return std::make_shared<VertexListTrianglePosUvNorm>();
}

std::shared_ptr<VertexList> VertexListTrianglePosColor::createInstance() const
{
    return std::make_shared<VertexListTrianglePosColor>();
}

std::shared_ptr<VertexList> VertexListTrianglePosColorNorm::createInstance() const
{
    return std::make_shared<VertexListTrianglePosColorNorm>();
}

}  // namespace Media
