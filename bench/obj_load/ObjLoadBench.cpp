// Goal: loading a generated OBJ file of 1,000,000 faces (triangles and quads,
// every corner v/vt/vn, two materials, about 80 MB) takes at most 1.5x the time
// tinyobjloader needs for the same file with triangulation, on one core, both
// reading it from the page cache. Each loader runs three times; the best runs
// are compared. The file is made in a temporary folder and removed at the end.
#include <tiny_obj_loader.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sched.h>
#include <unistd.h>

#include "bench/Timing.h"
#include "core/Text.h"
#include "media/ModelBuffer.h"

namespace {

namespace fs = std::filesystem;
using Clock = Bench::Clock;
using Bench::seconds;
constexpr int kFaces = 1000000;
constexpr int kPoints = 200000;
constexpr int kRuns = 3;
constexpr double kGoal = 1.5;

// A fixed sequence, so every run measures the same file.
std::uint32_t next(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void writeModel(const fs::path& folder)
{
    std::ofstream mtl(folder / "bench.mtl", std::ios::binary);
    mtl << "newmtl first\nKd 0.8 0.2 0.1\nd 1\nnewmtl second\nKd 0.1 0.3 0.9\nd 0.5\n";
    std::ofstream obj(folder / "bench.obj", std::ios::binary);
    obj << "mtllib bench.mtl\n";
    std::uint32_t state = 12345;
    char line[256];
    for (int i = 0; i < kPoints; ++i) {
        const float x = static_cast<float>(next(state) % 20000) * 0.001f - 10.0f;
        const float y = static_cast<float>(next(state) % 20000) * 0.001f - 10.0f;
        const float z = static_cast<float>(next(state) % 20000) * 0.001f - 10.0f;
        std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\nvt %.6f %.6f\nvn %.6f %.6f %.6f\n", x, y, z,
                      (x + 10.0f) / 20.0f, (y + 10.0f) / 20.0f, x / 17.4f, y / 17.4f, z / 17.4f);
        obj << line;
    }
    for (int face = 0; face < kFaces; ++face) {
        if (face == 0 || face == kFaces / 2) {
            obj << (face == 0 ? "usemtl first\n" : "g second\nusemtl second\n");
        }
        const int corners = face % 2 == 0 ? 3 : 4;
        std::string text = "f";
        for (int c = 0; c < corners; ++c) {
            const unsigned p = next(state) % kPoints + 1;
            const unsigned t = next(state) % kPoints + 1;
            const unsigned n = next(state) % kPoints + 1;
            std::snprintf(line, sizeof line, " %u/%u/%u", p, t, n);
            text += line;
        }
        obj << text << '\n';
    }
}

double ours(const fs::path& path, std::size_t& vertices)
{
    const auto start = Clock::now();
    const auto model = Media::loadModelFile(System::utf8ToWide(path.string()), false);
    const double time = seconds(start);
    vertices = 0;
    if (model) {
        for (const auto& mesh : model->meshes) {
            vertices += mesh.vertices.size();
        }
    }
    return time;
}

double baseline(const fs::path& path, std::size_t& vertices)
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning;
    std::string error;
    const auto start = Clock::now();
    const bool loaded = tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, path.c_str(),
                                         path.parent_path().c_str(), true);
    const double time = seconds(start);
    vertices = 0;
    if (loaded) {
        for (const auto& shape : shapes) {
            vertices += shape.mesh.indices.size();
        }
    }
    return time;
}

}  // namespace

int main()
{
    // Both loaders are single-threaded; one core keeps them from trading places between runs.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    const fs::path folder = fs::temp_directory_path() / ("qv_obj_load_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    writeModel(folder);
    const fs::path path = folder / "bench.obj";
    std::printf("file %.1f MB\n", static_cast<double>(fs::file_size(path)) / (1024.0 * 1024.0));
    // Read once so that both loaders find it in the page cache.
    std::size_t ourVertices = 0;
    std::size_t theirVertices = 0;
    ours(path, ourVertices);
    double best = 1e9;
    double reference = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        reference = std::min(reference, baseline(path, theirVertices));
        best = std::min(best, ours(path, ourVertices));
    }
    fs::remove_all(folder);
    if (ourVertices != theirVertices || ourVertices == 0) {
        std::printf("vertex counts differ: ours %zu, tinyobjloader %zu\n", ourVertices, theirVertices);
        return 2;
    }
    const double ratio = best / reference;
    const bool met = ratio <= kGoal;
    std::printf("%zu vertices   loadModelFile %6.3f s   tinyobjloader %6.3f s   %5.2fx (goal %.1fx)   %s\n",
                ourVertices, best, reference, ratio, kGoal, met ? "ok" : "GOAL MISSED");
    return met ? 0 : 1;
}
