#pragma once

// What the references of the border, frame line, shadow and edge filters share.

#include <cstddef>

#include "tests/media/ShaderTestSupport.h"

namespace DecorationReference {

using ShaderTest::Image;
using ShaderTest::Pixel;

// Opaque and translucent texels around a transparent hole in the middle third.
inline Image holed(unsigned seed, int width, int height)
{
    Image image = ShaderTest::fixture(seed, width, height);
    for (int y = height / 3; y < height - height / 3; ++y) {
        for (int x = width / 3; x < width - width / 3; ++x) {
            image(x, y) = {0, 0, 0, 0};
        }
    }
    return image;
}

// top over under, premultiplied.
inline Pixel over(const Pixel& top, const Pixel& under)
{
    Pixel out;
    for (std::size_t c = 0; c < 4; ++c) {
        out[c] = top[c] + under[c] * (1.0f - top[3]);
    }
    return out;
}

}  // namespace DecorationReference
