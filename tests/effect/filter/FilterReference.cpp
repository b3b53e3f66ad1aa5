#include "FilterReference.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

using ShaderTest::Image;
using ShaderTest::Pixel;

namespace {

std::filesystem::path rawFile(const char* name)
{
    return std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()) + ".raw");
}

void writeRaw(const std::filesystem::path& path, const Image& image)
{
    std::ofstream file(path, std::ios::binary);
    for (const Pixel& p : image.pixels) {
        file.write(reinterpret_cast<const char*>(p.data()), sizeof(float) * 4);
    }
}

}  // namespace

Image imageReference(const std::string& script, const Image& image, const std::string& arguments, const Image* extra)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    if (source == nullptr) {
        throw std::runtime_error("QV_SOURCE_DIR not set");
    }
    const auto in = rawFile("reference_in_");
    const auto out = rawFile("reference_out_");
    const auto second = rawFile("reference_extra_");
    writeRaw(in, image);
    std::ostringstream command;
    command << "/usr/bin/python3 " << source << "/tests/effect/filter/" << script << ' ' << in << ' ' << out << ' '
            << image.width << ' ' << image.height << ' ' << arguments;
    if (extra != nullptr) {
        writeRaw(second, *extra);
        command << ' ' << second << ' ' << extra->width << ' ' << extra->height;
    }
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
        throw std::runtime_error(script + " failed: " + printed);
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
    std::filesystem::remove(second);
    return result;
}

}  // namespace TestSupport
