/*
 * Creates a compute shader from bytecode or source text and runs it on the shared device. compile
 * feeds its bytecode to loadFromMemory, which must have filled shader before dispatch can run it.
 */
#include "media/ComputeShader.h"

#include <vector>

#include "core/Exception.h"
#include "platform/gpu/ContextScope.h"

namespace Media {

ComputeShader::~ComputeShader() = default;

void ComputeShader::loadFromMemory(const void* blob, std::size_t size)
{
    shader.reset();
    const auto hr = Direct3D.device->createComputeShader(blob, size, shader);
    System::checkHResult(hr, "Direct3D.device->createComputeShader", "Media::ComputeShader::loadFromMemory");
}

void ComputeShader::compile(const char* sourceName, const char* text, const char* entry)
{
    std::vector<std::uint8_t> blob;
    compileFromMemory(blob, sourceName, text, entry, "cs_5_0");
    loadFromMemory(blob.data(), blob.size());
}

void ComputeShader::dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    // One context scope spans the bind and the dispatch, which relies on that bind.
    Platform::Gpu::ContextScope scope(*Direct3D.device);
    Direct3D.bindComputeShader(shader);
    Direct3D.context->dispatch(x, y, z);
}

}  // namespace Media
