#pragma once

#include <cstdint>

namespace Media {

class RenderBuffer;

// RenderBuffer::createTexture2D for a maker that clears or draws every texel before it reads
// one (a frame cleared to its background, a full-frame conversion pass): storage recycled
// from a freed texture comes as it is, not cleared first.
void createOverwrittenTexture2D(RenderBuffer& buffer, std::uint32_t width, std::uint32_t height);

}  // namespace Media
