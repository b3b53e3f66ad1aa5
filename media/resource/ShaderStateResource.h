#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "media/ComResource.h"
#include "platform/gpu/Objects.h"

namespace Shader {

// Fixed lists of pipeline states by index, each made on the device at its first request.
class BlendStateList {
public:
    static constexpr std::size_t kCount = 22;
    BlendStateList();
    // The state of an index, made on first request (inside a context scope, which serialises threads).
    std::shared_ptr<Platform::Gpu::BlendState> state(std::size_t index);
    // Script shader blend names: "draw" 0, "copy" 4, "mask" 8, "add" 12; others raise.
    static std::size_t indexOfScriptName(const std::string& name);
    std::array<Media::ComResource<Platform::Gpu::BlendState>, kCount> entries;
};

class RasterizerStateList {
public:
    static constexpr std::size_t kCount = 3;
    RasterizerStateList();
    std::shared_ptr<Platform::Gpu::RasterizerState> state(std::size_t index);
    std::array<Media::ComResource<Platform::Gpu::RasterizerState>, kCount> entries;
};

class SamplerStateList {
public:
    static constexpr std::size_t kCount = 8;
    SamplerStateList();
    std::shared_ptr<Platform::Gpu::SamplerState> state(std::size_t index);
    // Script shader sampler names: "clip" 0, "clamp" 1, "loop" 2, "mirror" 3, "dot" 5; others raise.
    static std::size_t indexOfScriptName(const std::string& name);
    std::array<Media::ComResource<Platform::Gpu::SamplerState>, kCount> entries;
};

}  // namespace Shader

namespace Resource {

// Pointers to the three lists for the classes that draw with the GPU.
class ShaderStateResource {
public:
    ShaderStateResource();
    Shader::SamplerStateList* SamplerState;
    Shader::BlendStateList* BlendState;
    Shader::RasterizerStateList* RasterizerState;
};

}  // namespace Resource
