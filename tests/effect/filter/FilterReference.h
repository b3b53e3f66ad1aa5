#pragma once

#include <string>

#include "tests/media/ShaderTestSupport.h"

namespace TestSupport {

// What tests/effect/filter/<script> IN OUT WIDTH HEIGHT ARGUMENTS [EXTRA EXTRAWIDTH EXTRAHEIGHT] makes of image,
// IN and OUT float32 RGBA rows; extra, when given, is a second image written to a file of its own.
ShaderTest::Image imageReference(const std::string& script, const ShaderTest::Image& image,
                                 const std::string& arguments, const ShaderTest::Image* extra = nullptr);

}  // namespace TestSupport
