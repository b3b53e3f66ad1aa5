#pragma once

#include <string>
#include <vector>

#include "platform/gpu/shader/Reflection.h"

namespace Platform::Gpu::Shader {

// Reads the inputs of an entry point from preprocessed HLSL: semantics keep the
// case they are written in and unused inputs stay, as the program's callers expect.
bool parseInputSignature(const std::string& preprocessed, const std::string& entry,
                         std::vector<SignatureParameter>& out, std::string& error);

}  // namespace Platform::Gpu::Shader
