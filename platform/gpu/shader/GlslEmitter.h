#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/shader/Reflection.h"

namespace Platform::Gpu::Shader {

// A texture read in GLSL: the texture of slot `textureSlot` read through the
// sampler of slot `samplerSlot` (-1: reads without a sampler, such as Load). An array of
// textures takes `count` slots from `textureSlot` on, all read through the one sampler.
struct CombinedSampler {
    std::string name;
    std::uint32_t textureSlot = 0;
    std::int32_t samplerSlot = -1;
    std::uint32_t count = 1;
};

struct GlslShader {
    std::string source;
    std::vector<CombinedSampler> samplers;
    // Uniform prefix of each constant buffer of the reflection, in its order ("cb0");
    // variable i of a buffer is the uniform "<prefix>.m<i>".
    std::vector<std::string> constantBufferNames;
    // Read-write textures by slot; their format qualifier is filled per binding.
    std::vector<std::uint32_t> imageSlots;
};

// Stage locations by semantic, so that separately compiled stages meet:
// TEXCOORDn is n, COLORn is 8 + n, other names come from one fixed table.
std::uint32_t locationOfSemantic(const std::string& name, std::uint32_t index);

// The location of a vertex-stage input: its position in the signature (input layouts
// number their elements the same way).
std::uint32_t vertexInputLocation(const std::vector<SignatureParameter>& inputs, const std::string& name,
                                  std::uint32_t index);

// SPIR-V to GLSL 4.50 for separable programs.
bool emitGlsl(const Reflection& reflection, const std::vector<std::uint32_t>& spirv, GlslShader& out,
              std::string& error);

// The name under which the read-write texture of a slot is declared.
std::string imageUniformName(std::uint32_t slot);

// Source in which the read-write texture of each slot carries the one format
// qualifier given ("rgba16f"), in place of any the translation wrote.
std::string withImageFormats(const std::string& source, const std::vector<std::pair<std::uint32_t, std::string>>& formats);

// Pixel shader source whose body runs inside the fragment-shader interlock, for
// rasterizer-ordered textures where the driver has the interlock.
std::string withInterlock(const std::string& source);

}  // namespace Platform::Gpu::Shader
