#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/Direct3DService.h"
#include "platform/gpu/Objects.h"
#include "platform/gpu/shader/Reflection.h"

namespace Media {

class VertexShader : public Direct3DInstance {
public:
    VertexShader() = default;
    ~VertexShader();
    VertexShader(const VertexShader&) = delete;
    VertexShader& operator=(const VertexShader&) = delete;

    void loadFromMemory(const void* blob, std::size_t size);
    void createInputLayout(const void* blob, std::size_t size);

    // The vertex format of one input, from its component mask and type (0 when none fits).
    static std::uint32_t inputFormat(const Platform::Gpu::Shader::SignatureParameter& parameter);
    // One element per input, offsets appended.
    static std::vector<Platform::Gpu::InputElement> inputElements(
        const std::vector<Platform::Gpu::Shader::SignatureParameter>& inputs);

    std::shared_ptr<Platform::Gpu::ShaderObject> shader;
    std::shared_ptr<Platform::Gpu::InputLayout> inputLayout;
};

}  // namespace Media
