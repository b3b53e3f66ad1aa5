#include "media/VertexListQuadPosUvCommon.h"

namespace Media {

namespace {

// Made on first use with four zeroed vertices, released after the program's entry function returns.
VertexListQuadPosUvCommon& unitQuad()
{
    static const std::shared_ptr<VertexListQuadPosUvCommon> quad = [] {
        auto made = std::make_shared<VertexListQuadPosUvCommon>();
        made->vertices.resize(4, XYZ_UV{});
        return made;
    }();
    return *quad;
}

}  // namespace

VertexListQuadPosUvCommon* VertexListQuadPosUvCommon::getQuad(std::uint32_t width, std::uint32_t height)
{
    VertexListQuadPosUvCommon& quad = unitQuad();
    const float hw = static_cast<float>(width) * 0.5f;
    const float hh = static_cast<float>(height) * 0.5f;
    // Exactly four, also after a caller pushed more onto the shared list.
    quad.vertices.assign({
        {-hw, -hh, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {hw, -hh, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {hw, hh, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f},
        {-hw, hh, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
    });
    return &quad;
}

std::shared_ptr<VertexList> VertexListQuadPosUvCommon::createInstance() const
{
    return std::make_shared<VertexListQuadPosUv>();
}

}  // namespace Media
