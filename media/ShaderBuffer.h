#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/Objects.h"

namespace Media {

class RenderBuffer;
class ResourceBuffer;

// One buffer as a shader pass of a script sees it, whatever kind it is. The
// wrapper never owns the buffer; it owns only the private copy a pass makes when
// it reads and writes the same buffer.
class ShaderBufferInstance {
public:
    virtual ~ShaderBufferInstance();
    ShaderBufferInstance(const ShaderBufferInstance&) = delete;
    ShaderBufferInstance& operator=(const ShaderBufferInstance&) = delete;

    // The only render target, with the viewport at the buffer's size.
    virtual void setRenderTarget() = 0;
    virtual const std::shared_ptr<Platform::Gpu::ShaderResourceView>& getShaderResourceView() = 0;
    virtual const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& getUnorderedAccessView() = 0;
    // The buffer's content now, in a copy that later writes leave alone.
    virtual const std::shared_ptr<Platform::Gpu::ShaderResourceView>& getCopyShaderResourceView() = 0;
    virtual std::uint32_t getWidth() const = 0;
    virtual std::uint32_t getHeight() const = 0;
    // Identity of the presented buffer only.
    virtual const void* getBuffer() const = 0;

protected:
    ShaderBufferInstance();
    // Replaces the private copy with an empty one of the size.
    ResourceBuffer& newCopy(std::uint32_t width, std::uint32_t height);
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& copyView();

    std::unique_ptr<ResourceBuffer> copy_;
};

class ShaderResourceBuffer final : public ShaderBufferInstance {
public:
    explicit ShaderResourceBuffer(ResourceBuffer& buffer) : buffer_(&buffer) {}

    void setRenderTarget() override;
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& getShaderResourceView() override;
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& getUnorderedAccessView() override;
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& getCopyShaderResourceView() override;
    std::uint32_t getWidth() const override;
    std::uint32_t getHeight() const override;
    const void* getBuffer() const override { return buffer_; }
    ResourceBuffer& buffer() const { return *buffer_; }

private:
    ResourceBuffer* buffer_;
};

class ShaderRenderBuffer final : public ShaderBufferInstance {
public:
    explicit ShaderRenderBuffer(RenderBuffer& buffer) : buffer_(&buffer) {}

    void setRenderTarget() override;
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& getShaderResourceView() override;
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& getUnorderedAccessView() override;
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& getCopyShaderResourceView() override;
    std::uint32_t getWidth() const override;
    std::uint32_t getHeight() const override;
    const void* getBuffer() const override { return buffer_; }
    RenderBuffer& buffer() const { return *buffer_; }

private:
    RenderBuffer* buffer_;
};

// The buffers of one shader call, built from one argument and gone when it ends.
using ShaderBufferList = std::vector<std::unique_ptr<ShaderBufferInstance>>;

}  // namespace Media
