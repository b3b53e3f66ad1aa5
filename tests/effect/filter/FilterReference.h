#pragma once

// Runs tests/effect/filter/composite_reference.py, the CPU reference of the gradation, mask and
// image composite samples.

#include <string>
#include <vector>

#include "tests/media/ShaderTestSupport.h"

namespace FilterReference {

// The script's floats for a width x height output: count per pixel, rows from the top. The
// picture, when given, is written to a file whose path and size precede arguments.
std::vector<float> run(int width, int height, int count, const std::string& kind, const std::string& arguments,
                       const ShaderTest::Image* picture = nullptr);

// Count-4 output as an image.
ShaderTest::Image image(int width, int height, const std::vector<float>& values);

}  // namespace FilterReference
