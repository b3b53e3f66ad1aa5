#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Shaders {

// A shader of shaders/*.hlsl, compiled at build time: reflection and SPIR-V in one blob.
struct BuiltinShader {
    const char* name;
    const std::uint8_t* blob;
    std::size_t size;
};

// Null when no built-in shader has the name (the file name before ".ps.hlsl" and the like).
const BuiltinShader* findBuiltinShader(const char* name);

}  // namespace Shaders
