/*
 * Gives the four quad lists their factory method: createInstance returns a new, empty list of the
 * same record type and copies no vertices from the list it is called on.
 */
#include "media/VertexListQuad.h"

namespace Media {

std::shared_ptr<VertexList> VertexListQuadPosUv::createInstance() const
{
    return std::make_shared<VertexListQuadPosUv>();
}

std::shared_ptr<VertexList> VertexListQuadPosUvNorm::createInstance() const
{
    return std::make_shared<VertexListQuadPosUvNorm>();
}

std::shared_ptr<VertexList> VertexListQuadPosColor::createInstance() const
{
    return std::make_shared<VertexListQuadPosColor>();
}

std::shared_ptr<VertexList> VertexListQuadPosColorNorm::createInstance() const
{
    return std::make_shared<VertexListQuadPosColorNorm>();
}

}  // namespace Media
