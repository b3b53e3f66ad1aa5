/*
 * Creates a vertex shader from a compiled blob and derives the matching input layout from the same
 * blob. Loading makes the shader first, then reflects its input signature, turns each parameter
 * into a layout element and creates the layout.
 */
#include "media/VertexShader.h"

#include <cstring>

#include "core/Exception.h"
#include "media/ShaderCompile.h"

namespace Media {

using Platform::Gpu::Shader::ComponentType;

VertexShader::~VertexShader()
{
    inputLayout.reset();
    shader.reset();
}

void VertexShader::loadFromMemory(const void* blob, std::size_t size)
{
    shader.reset();
    const auto hr = Direct3D.device->createVertexShader(blob, size, shader);
    System::checkHResult(hr, "Direct3D.device->createVertexShader", "Media::VertexShader::loadFromMemory");
    createInputLayout(blob, size);
}

// The highest set bit of the mask gives the component count, so mask 5 counts as three. A mask of
// 0 or above 15, or an unknown component type, gives format 0.
std::uint32_t VertexShader::inputFormat(const Platform::Gpu::Shader::SignatureParameter& parameter)
{
    std::uint32_t components = 0;
    const std::uint32_t mask = parameter.mask;
    if (mask == 1) {
        components = 1;
    } else if (mask == 2 || mask == 3) {
        components = 2;
    } else if (mask >= 4 && mask <= 7) {
        components = 3;
    } else if (mask >= 8 && mask <= 15) {
        // Positions and normals are stored as three floats even when declared with four.
        const auto& name = parameter.semanticName;
        const bool threeOnly = name.rfind("POSITION", 0) == 0 || name.rfind("NORMAL", 0) == 0;
        components = threeOnly ? 3 : 4;
    }
    // Rows are component counts 0 to 4, columns unsigned, signed and float. A float POSITION with
    // mask 15 is cut to three components and gives 6; another float input with mask 15 gives 2.
    static const std::uint32_t formats[5][3] = {
        {0, 0, 0}, {42, 43, 41}, {17, 18, 16}, {7, 8, 6}, {3, 4, 2},
    };
    switch (parameter.componentType) {
    case ComponentType::Uint32: return formats[components][0];
    case ComponentType::Sint32: return formats[components][1];
    case ComponentType::Float32: return formats[components][2];
    case ComponentType::Unknown: break;
    }
    return 0;
}

std::vector<Platform::Gpu::InputElement> VertexShader::inputElements(
    const std::vector<Platform::Gpu::Shader::SignatureParameter>& inputs)
{
    std::vector<Platform::Gpu::InputElement> elements;
    for (const auto& input : inputs) {
        Platform::Gpu::InputElement element;
        element.semanticName = input.semanticName;
        element.semanticIndex = input.semanticIndex;
        element.format = inputFormat(input);
        // Elements are packed in signature order, so the shader must declare its inputs in the
        // order of the record's fields. A three-float position puts the next element at byte 12.
        element.offset = Platform::Gpu::kAppendAlignedElement;
        elements.push_back(element);
    }
    return elements;
}

void VertexShader::createInputLayout(const void* blob, std::size_t size)
{
    Platform::Gpu::Shader::Reflection reflection;
    ShaderCompile::getShaderReflection(reflection, blob, size);
    const auto elements = inputElements(reflection.inputs);
    std::shared_ptr<Platform::Gpu::InputLayout> layout;
    const auto hr = Direct3D.device->createInputLayout(elements.data(), static_cast<std::uint32_t>(elements.size()),
                                                       layout);
    System::checkHResult(hr, "Direct3D.device->createInputLayout", "Media::VertexShader::createInputLayout");
    // The member is replaced after the result check, so the new layout is held in a local until
    // then.
    inputLayout = std::move(layout);
}

}  // namespace Media
