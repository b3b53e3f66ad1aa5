#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/Direct3DService.h"
#include "platform/gpu/shader/Reflection.h"

namespace Media {

class ShaderBase {
public:
    virtual ~ShaderBase();
};

// Run-time compiles of HLSL text and the reflection of compiled blobs.
class ShaderCompile : public Direct3DInstance {
public:
    // Includes are found beside the source name; warnings fail the compile.
    static void compileFromMemory(std::vector<std::uint8_t>& blob, const char* sourceName, const char* text,
                                  const char* entry, const char* profile);
    static void getShaderReflection(Platform::Gpu::Shader::Reflection& reflection, const void* blob,
                                    std::size_t size);
};

}  // namespace Media
