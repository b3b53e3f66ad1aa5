/*
 * Hands a picture to a Python script and reads the script's answer back, so that the filter tests
 * have a computation done apart from the GPU to compare with. blurReference formats the arguments
 * of a blur and goes through imageReference, which writes the input with rawFile, runs the script
 * and loads the file it left. The pixels travel through raw files, while the size of the result
 * comes back in the printed output.
 */
#include "BlurReference.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/media/FigureSupport.h"

namespace TestSupport {

using ShaderTest::Image;
using ShaderTest::Pixel;

std::string rawFile(const Image& image, const std::string& name)
{
    // The process id keeps test processes that run side by side apart; within one process the same
    // name is written over.
    const auto path = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".raw");
    std::ofstream file(path, std::ios::binary);
    for (const Pixel& p : image.pixels) {
        file.write(reinterpret_cast<const char*>(p.data()), sizeof(float) * 4);
    }
    return path.string();
}

Image imageReference(const std::string& script, const Image& image, const std::string& arguments,
                     std::vector<double>* printed)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    if (source == nullptr) {
        throw std::runtime_error("QV_SOURCE_DIR not set");
    }
    const std::string in = rawFile(image, "reference_in");
    const auto out =
        std::filesystem::temp_directory_path() / ("reference_out_" + std::to_string(::getpid()) + ".raw");
    std::ostringstream command;
    command << in << ' ' << out << ' ' << image.width << ' ' << image.height << ' ' << arguments;
    std::istringstream values(
        FigureTest::runReference(std::string(source) + "/tests/effect/filter/" + script, command.str()));
    Image result;
    values >> result.width >> result.height;
    // Without a vector to take them, the further values stay unread.
    for (double value = 0.0; printed != nullptr && values >> value;) {
        printed->push_back(value);
    }
    // The script decides the size, as a blur may grow the picture.
    result.pixels.resize(static_cast<std::size_t>(result.width * result.height));
    std::ifstream file(out, std::ios::binary);
    for (Pixel& p : result.pixels) {
        file.read(reinterpret_cast<char*>(p.data()), sizeof(float) * 4);
    }
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return result;
}

Image blurReference(const Image& image, int size, float aspect, int mode, int strength, bool single)
{
    std::ostringstream arguments;
    arguments << size << ' ' << aspect << ' ' << mode << ' ' << strength << (single ? " box" : "");
    return imageReference("blur_reference.py", image, arguments.str());
}

}  // namespace TestSupport
