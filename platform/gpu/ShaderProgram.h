#pragma once

// Private to platform/gpu: GL programs of a shader and its constant uniforms.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/GlCore.h"

namespace Platform::Gpu {

using UnorderedSlots = std::array<std::shared_ptr<UnorderedAccessView>, 8>;
using ConstantSlots = std::array<std::shared_ptr<Buffer>, 14>;

// The format qualifier of each read-write texture of the shader by slot: the
// bound view's, "rgba16f" where none is bound (all of them when `uavs` is null).
std::vector<std::pair<std::uint32_t, std::string>> boundImageFormats(ShaderObject& shader, const UnorderedSlots* uavs);

// The text handed to the driver for those formats.
std::string programSource(ShaderObject& shader, const std::vector<std::pair<std::uint32_t, std::string>>& formats);

// The program for the formats of the bound read-write textures (defaults when null); null on failure.
GlAccess::Program* shaderProgram(ShaderObject& shader, const UnorderedSlots* uavs);

// Sets every constant-buffer variable from the bound bytes at its HLSL offset, for the
// buffers whose bound bytes changed since the program last took them; returns how many.
std::uint32_t setConstants(ShaderObject& shader, GlAccess::Program& program, const ConstantSlots& constants);

}  // namespace Platform::Gpu
