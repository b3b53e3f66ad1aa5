#pragma once

#include <cstdint>
#include <memory>

#include "media/VertexListQuad.h"

namespace Media {

// The one unit quad every plain rectangular object draws. Shared by all callers:
// a caller draws it before anyone asks for it again.
class VertexListQuadPosUvCommon : public VertexListQuadPosUv {
public:
    // Rewritten as a width x height rectangle centred on the origin, on every call.
    static VertexListQuadPosUvCommon* getQuad(std::uint32_t width, std::uint32_t height);

    // An ordinary quad list: copies of the unit quad are not shared.
    std::shared_ptr<VertexList> createInstance() const override;
};

}  // namespace Media
