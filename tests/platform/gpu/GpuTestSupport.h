#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

namespace GpuTest {

// One device for the whole test program.
struct Gpu {
    std::unique_ptr<Platform::Gpu::Device> device;
    std::unique_ptr<Platform::Gpu::Context> context;
};
Gpu& gpu();

std::vector<std::uint8_t> compile(const std::string& text, const std::string& profile, const std::string& entry = "main",
                                  const std::string& sourceName = "test.hlsl");
std::shared_ptr<Platform::Gpu::ShaderObject> shader(const std::string& text, const std::string& profile);

// The full-target quad as a strip of four vertices made from SV_VertexID.
extern const char* kQuadVertexShader;
// c = texel of slot 0 under the pixel.
extern const char* kCopyPixelShader;

std::shared_ptr<Platform::Gpu::Texture> texture(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                                std::uint32_t bind, const void* data = nullptr,
                                                std::uint32_t pitch = 0, std::uint32_t samples = 1);
// The texture's bytes, rows tightly packed.
std::vector<std::uint8_t> readBack(const std::shared_ptr<Platform::Gpu::Texture>& texture);
// Draws the pixel shader over the whole target with `source` at slot 0.
void pass(const std::shared_ptr<Platform::Gpu::Texture>& target, const std::shared_ptr<Platform::Gpu::ShaderObject>& ps,
          const std::shared_ptr<Platform::Gpu::Texture>& source);

float halfToFloat(std::uint16_t h);

}  // namespace GpuTest
