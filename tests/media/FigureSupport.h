#pragma once

// Test support for figures and masks: read-backs of any drawable format and the outside
// references (numpy coverage, rsvg-convert) compared by their peak signal-to-noise ratio.

#include <string>
#include <vector>

#include "tests/media/ShaderTestSupport.h"

namespace FigureTest {

// Format 10 through the shader support; format 65 as alpha only.
ShaderTest::Image readAny(Media::ResourceBuffer& buffer);
// tests/media/reference/figure_coverage.py: exact coverage of an outline on a box.
std::vector<float> coverage(const std::string& shape, int width, int height, float x, float y, float w, float h,
                            const std::string& mode, float stroke);
// Runs a command, raising with its output when it fails.
std::string run(const std::string& command);
// Runs a reference script of the tests (TestSupport::runPythonScript); throws with its errors
// when it fails.
std::string runReference(const std::string& script, const std::string& arguments);
double psnr(const ShaderTest::Image& got, const ShaderTest::Image& want);
std::string temporaryPath(const std::string& name);

}  // namespace FigureTest
