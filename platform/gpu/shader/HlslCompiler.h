#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/shader/Reflection.h"

namespace Platform::Gpu::Shader {

// The stage of a target profile ("ps_5_0", "vs_5_0", "cs_5_0"); false for any other.
bool stageOfProfile(const std::string& profile, Stage& stage);

// Text with rasterizer-ordered textures turned into plain read-write ones, and the
// slots that were so declared. glslang cannot parse the ordered kind.
std::string replaceRasterizerOrdered(const std::string& text, std::vector<std::uint32_t>& slots);

// HLSL text to a blob (reflection and SPIR-V), includes relative to the source name.
// On failure `messages` holds the compiler's text; warnings fail the compile.
bool compileHlsl(const std::string& sourceName, const std::string& text, const std::string& entry, Stage stage,
                 std::vector<std::uint8_t>& blob, std::string& messages);

// The blob of SPIR-V compiled elsewhere from the same source (built-in shaders).
bool blobFromSpirv(const std::string& sourceName, const std::string& text, const std::string& entry, Stage stage,
                   const std::vector<std::uint32_t>& spirv, std::vector<std::uint8_t>& blob, std::string& messages);

}  // namespace Platform::Gpu::Shader
