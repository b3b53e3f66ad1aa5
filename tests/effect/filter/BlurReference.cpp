#include "BlurReference.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace TestSupport {

using ShaderTest::Image;
using ShaderTest::Pixel;

Image blurReference(const Image& image, int size, float aspect, int mode, int strength, bool single)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    if (source == nullptr) {
        throw std::runtime_error("QV_SOURCE_DIR not set");
    }
    const auto dir = std::filesystem::temp_directory_path();
    const auto in = dir / ("blur_in_" + std::to_string(::getpid()) + ".raw");
    const auto out = dir / ("blur_out_" + std::to_string(::getpid()) + ".raw");
    {
        std::ofstream file(in, std::ios::binary);
        for (const Pixel& p : image.pixels) {
            file.write(reinterpret_cast<const char*>(p.data()), sizeof(float) * 4);
        }
    }
    std::ostringstream command;
    command << "/usr/bin/python3 " << source << "/tests/effect/filter/blur_reference.py " << in << ' ' << out << ' '
            << image.width << ' ' << image.height << ' ' << size << ' ' << aspect << ' ' << mode << ' ' << strength
            << (single ? " box" : "");
    FILE* pipe = popen(command.str().c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("python3 did not start");
    }
    std::string printed;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        printed += line;
    }
    if (pclose(pipe) != 0) {
        throw std::runtime_error("blur_reference.py failed: " + printed);
    }
    Image result;
    std::istringstream(printed) >> result.width >> result.height;
    result.pixels.resize(static_cast<std::size_t>(result.width * result.height));
    std::ifstream file(out, std::ios::binary);
    for (Pixel& p : result.pixels) {
        file.read(reinterpret_cast<char*>(p.data()), sizeof(float) * 4);
    }
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return result;
}

}  // namespace TestSupport
