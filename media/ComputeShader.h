/*
 * Declares a compute shader holder that cannot be copied. Its shader stays null until
 * loadFromMemory or compile fills it, and loading again replaces it, so dispatch belongs after a
 * successful load.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/ShaderCompile.h"
#include "platform/gpu/Objects.h"

namespace Media {

class ComputeShader : public ShaderBase, public ShaderCompile {
public:
    ComputeShader() = default;
    ~ComputeShader() override;
    ComputeShader(const ComputeShader&) = delete;
    ComputeShader& operator=(const ComputeShader&) = delete;

    void loadFromMemory(const void* blob, std::size_t size);
    void compile(const char* sourceName, const char* text, const char* entry);
    void dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z);

    std::shared_ptr<Platform::Gpu::ShaderObject> shader;
};

}  // namespace Media
