#pragma once

// Private to platform/gpu: GL programs of a shader and its constant uniforms.

#include <array>
#include <memory>

#include "platform/gpu/GlCore.h"

namespace Platform::Gpu {

using UnorderedSlots = std::array<std::shared_ptr<UnorderedAccessView>, 8>;
using ConstantSlots = std::array<std::shared_ptr<Buffer>, 14>;

// The program for the formats of the bound read-write textures (defaults when null); null on failure.
GlAccess::Program* shaderProgram(ShaderObject& shader, const UnorderedSlots* uavs);

// Sets every constant-buffer variable from the bound bytes at its HLSL offset, for the
// buffers whose bound bytes changed since the program last took them; returns how many.
std::uint32_t setConstants(ShaderObject& shader, GlAccess::Program& program, const ConstantSlots& constants);

}  // namespace Platform::Gpu
