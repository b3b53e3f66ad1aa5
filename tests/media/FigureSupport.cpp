/*
 * Supplies the figure tests with both sides of a comparison: textures read back from the GPU as
 * float images, and exact coverage computed by a Python script. The script leaves its result in a
 * temporary file, which is loaded and deleted. The PSNR function then reduces two images to one
 * number that a test can hold against a limit.
 */
#include "tests/media/FigureSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "media/Direct3DService.h"
#include "platform/gpu/ContextScope.h"
#include "tests/PythonScript.h"

namespace FigureTest {

using ShaderTest::Image;

Image readAny(Media::ResourceBuffer& buffer)
{
    // Format 65 has one byte per pixel and is unpacked below; other formats take the common route.
    if (buffer.format != 65) {
        return ShaderTest::readBack(buffer);
    }
    auto& d3d = Media::Direct3DService::Get();
    // The scope lasts until the function returns, so it spans the copy, the mapping, the reading
    // and the unmapping.
    Platform::Gpu::ContextScope scope(*d3d.device);
    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
    EXPECT_GE(d3d.device->createStagingTexture(buffer.texture->desc(), staging), 0);
    EXPECT_GE(d3d.context->copyResource(staging, buffer.texture), 0);
    Platform::Gpu::MappedSubresource mapped;
    EXPECT_GE(d3d.context->map(staging, mapped), 0);
    Image image = ShaderTest::blank(static_cast<int>(buffer.width), static_cast<int>(buffer.height));
    for (int y = 0; y < image.height; ++y) {
        // Rows in mapped memory can be padded, so each row starts at a multiple of the pitch and
        // not of the width.
        const auto* row = static_cast<const std::uint8_t*>(mapped.data) + static_cast<std::size_t>(y) * mapped.rowPitch;
        for (int x = 0; x < image.width; ++x) {
            // The byte becomes alpha from 0 to 1, for instance 128 gives about 0.502, and the
            // colour stays zero like the black ink of a mask.
            image(x, y) = {0.0f, 0.0f, 0.0f, static_cast<float>(row[x]) / 255.0f};
        }
    }
    d3d.context->unmap(staging);
    return image;
}

std::string temporaryPath(const std::string& name)
{
    // The process id keeps test programs running at the same time apart, but two calls with one
    // name in the same process share a path.
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name)).string();
}

std::string run(const std::string& command)
{
    // Error output is merged into the pipe so that it ends up in the exception text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("could not start: " + command);
    }
    std::string printed;
    char line[256];
    // A line longer than 255 characters arrives in pieces, and appending joins them again.
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        printed += line;
    }
    // Closing waits for the command and returns its status, where anything but zero counts as
    // failure.
    if (pclose(pipe) != 0) {
        throw std::runtime_error(command + " failed: " + printed);
    }
    return printed;
}

std::string runReference(const std::string& script, const std::string& arguments)
{
    const TestSupport::ScriptRun run = TestSupport::runPythonScript(script, arguments);
    if (run.status != 0) {
        // Output and errors are captured separately; both go into the message, but callers get the
        // output alone.
        throw std::runtime_error(script + " " + arguments + " failed: " + run.output + run.errors);
    }
    return run.output;
}

std::vector<float> coverage(const std::string& shape, int width, int height, float x, float y, float w, float h,
                            const std::string& mode, float stroke)
{
    const std::string out = temporaryPath("coverage.raw");
    std::ostringstream arguments;
    // The order of the values is the script's argument order. The stream prints floats with six
    // significant digits, so 6 / 0.809017 / 2 is passed as 3.70821.
    arguments << out << ' ' << width << ' ' << height << ' ' << shape << ' ' << x << ' ' << y << ' ' << w << ' ' << h
              << ' ' << mode << ' ' << stroke;
    runReference(std::string(std::getenv("QV_SOURCE_DIR")) + "/tests/media/reference/figure_coverage.py",
                 arguments.str());
    std::vector<float> values(static_cast<std::size_t>(width * height));
    std::ifstream file(out, std::ios::binary);
    file.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
    std::filesystem::remove(out);
    return values;
}

double psnr(const Image& got, const Image& want)
{
    if (got.width != want.width || got.height != want.height) {
        // Images of different size cannot be compared pixel by pixel; zero falls below any useful
        // limit.
        return 0.0;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            const double d = double(got.pixels[i][c]) - double(want.pixels[i][c]);
            sum += d * d;
        }
    }
    const double mse = sum / static_cast<double>(got.pixels.size() * 4);
    // The peak value is 1, so an error of 0.01 in each channel gives a mean square of 0.0001 and
    // 40 dB. Identical images would divide by zero and get 200 instead.
    return mse == 0.0 ? 200.0 : 10.0 * std::log10(1.0 / mse);
}

}  // namespace FigureTest
