#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Gpu {
class SamplerState;
}

namespace Media {

class ModelDrawTarget;

struct ModelVertex {
    float x, y, z;
    float u, v;
    float nx, ny, nz;
};

// A loaded Wavefront model: one mesh per face group, in the order the groups
// were made. Built complete by the loader and shared read-only afterwards.
class ModelBuffer {
public:
    struct Mesh {
        // Three per triangle, in drawing order.
        std::vector<ModelVertex> vertices;
        // Empty when untextured.
        std::wstring texturePath;
        float red = 0.5f;
        float green = 0.5f;
        float blue = 0.5f;
        float opacity = 1.0f;
        // Multiply the object's scale: one model unit is 100 pixels at 100 %.
        float scaleX = 100.0f;
        float scaleY = 100.0f;
        float scaleZ = 100.0f;
        // Sampler state 2 (linear, wrapping); none where no GPU resources exist.
        std::shared_ptr<Platform::Gpu::SamplerState> sampler;
    };

    // What the model cache counts against its limit.
    std::uint64_t getByteSize() const;

    // Draws every mesh through the target's output stage; the target's
    // placement is restored afterwards, but not when a draw raises.
    void draw(ModelDrawTarget& target) const;

    std::vector<Mesh> meshes;
};

// Empty unless the extension is "obj" (any case) and the file loads; the
// reason of a failure is in the log.
std::shared_ptr<ModelBuffer> loadModelFile(const std::wstring& path, bool convertCoordinates);

}  // namespace Media
