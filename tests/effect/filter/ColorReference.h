#pragma once

// CPU references of the colour filters and keys: the YUV they share and the
// registered prototype whose shaders an instance shares.

#include <array>
#include <memory>

#include "tests/media/ShaderTestSupport.h"

namespace ColorReference {

using ShaderTest::Image;
using ShaderTest::Pixel;
using Yuv = std::array<float, 3>;

inline Yuv yuvOf(float r, float g, float b)
{
    return {0.299f * r + 0.587f * g + 0.114f * b, -0.169f * r - 0.331f * g + 0.5f * b,
            0.5f * r - 0.419f * g - 0.081f * b};
}

inline Yuv yuvOf(const Pixel& straight)
{
    return yuvOf(straight[0], straight[1], straight[2]);
}

inline std::array<float, 3> rgbOf(float y, float u, float v)
{
    return {y + 1.402f * v, y - 0.344f * u - 0.714f * v, y + 1.772f * u};
}

// The straight colour of a premultiplied texel.
inline Pixel straight(const Pixel& p)
{
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], 1.0f};
}

// A new instance sharing the shaders of the class's prototype, made once.
template <class T>
std::shared_ptr<T> registered()
{
    ShaderTest::shared();
    static std::shared_ptr<T> prototype = [] {
        auto made = std::make_shared<T>();
        made->createResource();
        return made;
    }();
    auto instance = std::dynamic_pointer_cast<T>(prototype->create());
    instance->shareResource(*prototype);
    return instance;
}

}  // namespace ColorReference
