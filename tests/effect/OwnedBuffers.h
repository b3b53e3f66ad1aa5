#pragma once

// Results and arguments of the buffer operations are owned buffers, which the tests
// must be able to destroy (empty ones are passed): the media layer's types once they
// exist, else empty ones of the tests' own.
#if __has_include("media/ResourceBuffer.h")
#include "media/ResourceBuffer.h"
#else
namespace Media {
class ResourceBuffer {};
}  // namespace Media
#endif
#if __has_include("media/RenderBuffer.h")
#include "media/RenderBuffer.h"
#else
namespace Media {
class RenderBuffer {};
}  // namespace Media
#endif
#if __has_include("media/AudioBuffer.h")
#include "media/AudioBuffer.h"
#else
namespace Media {
class AudioBuffer {};
}  // namespace Media
#endif
