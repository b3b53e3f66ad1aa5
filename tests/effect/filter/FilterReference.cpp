/*
 * Bridges the C++ tests to the Python reference: one function runs the script and reads back its
 * raw floats, the other shapes such a buffer into an image the tests can compare. Data passes
 * through temporary files, which are removed afterwards.
 */
#include "tests/effect/filter/FilterReference.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/media/FigureSupport.h"

namespace FilterReference {

std::vector<float> run(int width, int height, int count, const std::string& kind, const std::string& arguments,
                       const ShaderTest::Image* picture)
{
    const std::string out = FigureTest::temporaryPath("reference.raw");
    std::ostringstream command;
    command << out << ' ' << width << ' ' << height << ' ' << kind << ' ';
    std::string in;
    if (picture != nullptr) {
        in = FigureTest::temporaryPath("picture.raw");
        // The stream closes at the end of this block, so the texels are flushed to disk before the
        // script opens the file.
        std::ofstream file(in, std::ios::binary);
        for (const ShaderTest::Pixel& p : picture->pixels) {
            file.write(reinterpret_cast<const char*>(p.data()), sizeof(float) * 4);
        }
        command << in << ' ' << picture->width << ' ' << picture->height << ' ';
    }
    command << arguments;
    FigureTest::runReference(std::string(std::getenv("QV_SOURCE_DIR")) + "/tests/effect/filter/composite_reference.py",
                             command.str());
    std::vector<float> values(static_cast<std::size_t>(width * height * count));
    std::ifstream file(out, std::ios::binary);
    file.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
    std::filesystem::remove(out);
    if (!in.empty()) {
        std::filesystem::remove(in);
    }
    return values;
}

ShaderTest::Image image(int width, int height, const std::vector<float>& values)
{
    return ShaderTest::made(width, height, [&](int x, int y) {
        // Rows are stored one after another, four floats a pixel: with width 16, pixel (1, 2)
        // starts at (2 * 16 + 1) * 4 = 132.
        const std::size_t i = static_cast<std::size_t>(y * width + x) * 4;
        return ShaderTest::Pixel{values[i], values[i + 1], values[i + 2], values[i + 3]};
    });
}

}  // namespace FilterReference
