#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Media {

class ImageBuffer;
class RenderBuffer;

// The output colour space setting as a colour-space number: 0 when the name is
// empty or not in the RGB-to-YUV name index, else its index + 1.
std::int32_t findRgbToYuvIndex(const std::wstring& name);

// Pixels between the CPU and the GPU in other formats, converted on the GPU by
// one full-screen pass. Built on the stack by its callers.
class ResourceConvert : public Direct3DInstance, public Resource::ShaderResource, public Resource::ShaderStateResource {
public:
    ResourceConvert() = default;

    // Uploads the image into the destination (format 10), which takes the image's size.
    void convert(const ImageBuffer& image, ResourceBuffer& destination, YuvConvertOption option);
    // Reads a frame (format 10) back as YUY2 (107) or ZR48 (13) in the output colour space.
    void convert(std::shared_ptr<ImageBuffer>& destination, RenderBuffer& source, std::uint32_t format);
    // The frame in any other format; 8-bit RGBA and BGRA with straight alpha when asked.
    std::shared_ptr<ImageBuffer> convertToImageBuffer(RenderBuffer& source, std::uint32_t format, bool straightAlpha);
};

}  // namespace Media
