#pragma once

#include <string>
#include <vector>

#include "tests/media/ShaderTestSupport.h"

namespace TestSupport {

// The image as float32 RGBA rows from the top in a temporary file of that name; returns its path.
std::string rawFile(const ShaderTest::Image& image, const std::string& name);

// What a reference script of this folder made of image: it runs as SCRIPT IN OUT WIDTH HEIGHT
// arguments, writes its image to OUT and prints its width, height and then any further values.
ShaderTest::Image imageReference(const std::string& script, const ShaderTest::Image& image,
                                 const std::string& arguments, std::vector<double>* printed = nullptr);

// The blur of image through scipy's uniform_filter1d (blur_reference.py): the "ぼかし" routine
// of the size, aspect, edge mode and light strength, or with single one box pass of radius size.
ShaderTest::Image blurReference(const ShaderTest::Image& image, int size, float aspect, int mode, int strength,
                                bool single = false);

}  // namespace TestSupport
