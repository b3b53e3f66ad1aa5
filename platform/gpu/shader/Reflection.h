#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Gpu::Shader {

enum class Stage : std::uint32_t { Vertex = 0, Pixel = 1, Compute = 2 };

// Component types keep the numbers the callers compare with.
enum class ComponentType : std::uint32_t { Unknown = 0, Uint32 = 1, Sint32 = 2, Float32 = 3 };

// One input of the entry point, as written in the source.
struct SignatureParameter {
    std::string semanticName;
    std::uint32_t semanticIndex = 0;
    std::uint32_t mask = 0;
    ComponentType componentType = ComponentType::Unknown;
    std::uint32_t registerIndex = 0;
    bool operator==(const SignatureParameter&) const = default;
};

enum class BaseType : std::uint32_t { Float = 0, Int = 1, Uint = 2, Bool = 3 };

// One variable of a constant buffer at its HLSL packing offset.
struct ConstantMember {
    std::string name;
    std::uint32_t offset = 0;
    BaseType baseType = BaseType::Float;
    std::uint32_t vectorSize = 1;
    std::uint32_t columns = 1;
    std::uint32_t arraySize = 0;  // 0: not an array
    std::uint32_t arrayStride = 0;
    std::uint32_t matrixStride = 0;
    bool rowMajor = false;
    bool operator==(const ConstantMember&) const = default;
};

struct ConstantBuffer {
    std::string name;
    std::uint32_t slot = 0;
    std::uint32_t size = 0;
    std::vector<ConstantMember> members;
    bool operator==(const ConstantBuffer&) const = default;
};

enum class BindingKind : std::uint32_t { Texture = 0, Sampler = 1, UnorderedAccess = 2 };

struct ResourceBinding {
    std::string name;
    BindingKind kind = BindingKind::Texture;
    std::uint32_t slot = 0;
    bool operator==(const ResourceBinding&) const = default;
};

// What the program needs to know of a compiled shader.
struct Reflection {
    Stage stage = Stage::Pixel;
    std::vector<SignatureParameter> inputs;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<ResourceBinding> bindings;
    std::uint32_t threadGroup[3] = {0, 0, 0};
    // Read-write textures declared rasterizer-ordered (compiled as plain ones).
    std::vector<std::uint32_t> rasterizerOrderedSlots;
    bool operator==(const Reflection&) const = default;
};

// A compiled shader as passed around in memory: reflection and SPIR-V in one block.
std::vector<std::uint8_t> packBlob(const Reflection& reflection, const std::vector<std::uint32_t>& spirv);
// False when the bytes are not a blob of this layer.
bool unpackBlob(const void* data, std::size_t size, Reflection& reflection, std::vector<std::uint32_t>& spirv);

// Reflection of bindings and constant buffers read from SPIR-V (inputs are left alone).
bool reflectSpirv(const std::vector<std::uint32_t>& spirv, Reflection& reflection, std::string& error);

}  // namespace Platform::Gpu::Shader
