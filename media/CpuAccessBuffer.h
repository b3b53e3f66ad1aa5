#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/Objects.h"

namespace Media {

// Staging copy of a GPU texture, mapped for reading.
class CpuAccessBuffer {
public:
    CpuAccessBuffer(std::uint32_t width, std::uint32_t height, std::uint32_t format);

    // Maps the staging copy while it lives.
    class MapScope {
    public:
        explicit MapScope(CpuAccessBuffer& buffer);
        ~MapScope();
        MapScope(const MapScope&) = delete;
        MapScope& operator=(const MapScope&) = delete;
        const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(mapped_.data); }
        std::uint32_t rowPitch() const { return mapped_.rowPitch; }

    private:
        CpuAccessBuffer& buffer_;
        Platform::Gpu::MappedSubresource mapped_;
    };

    void copyFrom(const std::shared_ptr<Platform::Gpu::Texture>& texture);

    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
};

}  // namespace Media
