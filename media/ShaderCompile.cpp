/*
 * Wraps the HLSL compiler and the blob reader so that failures surface as exceptions instead of
 * false results. Compiling turns source text into a blob, and reflection is read back from a blob
 * given by address and size.
 */
#include "media/ShaderCompile.h"

#include <string>

#include "core/Exception.h"
#include "platform/gpu/shader/HlslCompiler.h"
#include "platform/os/ErrorCode.h"

namespace Media {

ShaderBase::~ShaderBase() = default;

void ShaderCompile::compileFromMemory(std::vector<std::uint8_t>& blob, const char* sourceName, const char* text,
                                      const char* entry, const char* profile)
{
    constexpr const char* place = "Media::ShaderCompile::compileFromMemory";
    Platform::Gpu::Shader::Stage stage{};
    // The stage comes from the profile string alone, so an unrecognised profile is refused before
    // any compiling. Null strings are passed on as empty ones here and below.
    if (!Platform::Gpu::Shader::stageOfProfile(profile ? profile : "", stage)) {
        throw System::makeHResultException("Gpu::Shader::compileHlsl", place, Platform::Os::kInvalidArgument);
    }
    std::string messages;
    if (!Platform::Gpu::Shader::compileHlsl(sourceName ? sourceName : "", text ? text : "", entry ? entry : "", stage,
                                            blob, messages)) {
        // The compiler's own messages are preferred because they describe the error in the source;
        // the general failure code is used only when there are none.
        if (!messages.empty()) {
            throw System::makeException(place, "Gpu::Shader::compileHlsl() failed", messages.c_str());
        }
        throw System::makeHResultException("Gpu::Shader::compileHlsl", place, Platform::Os::kFail);
    }
}

void ShaderCompile::getShaderReflection(Platform::Gpu::Shader::Reflection& reflection, const void* blob,
                                        std::size_t size)
{
    // Unpacking also yields the SPIR-V code, which is dropped here because only the reflection is
    // wanted.
    std::vector<std::uint32_t> spirv;
    if (!Platform::Gpu::Shader::unpackBlob(blob, size, reflection, spirv)) {
        throw System::makeHResultException("Gpu::Shader::unpackBlob", "Media::ShaderCompile::getShaderReflection",
                                           Platform::Os::kInvalidArgument);
    }
}

}  // namespace Media
