#pragma once

#include "tests/media/ShaderTestSupport.h"

namespace TestSupport {

// The blur of image through scipy's uniform_filter1d (blur_reference.py): the "ぼかし" routine
// of the size, aspect, edge mode and light strength, or with single one box pass of radius size.
ShaderTest::Image blurReference(const ShaderTest::Image& image, int size, float aspect, int mode, int strength,
                                bool single = false);

}  // namespace TestSupport
