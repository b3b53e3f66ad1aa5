#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/os/ErrorCode.h"

namespace Platform::Image {

using Os::HResult;

// Results in the imaging component's own range, so that texts keep their codes.
constexpr HResult kComponentNotFound = static_cast<HResult>(0x88982F50);  // no decoder reads the data
constexpr HResult kBadImage = static_cast<HResult>(0x88982F60);           // a decoder failed on the data
constexpr HResult kNotFound = static_cast<HResult>(0x80070002);           // no such file or resource

// Size of frame 0 from the file's header.
HResult readSize(const std::filesystem::path& path, std::uint32_t& width, std::uint32_t& height);

// Frame 0 as straight 8-bit RGBA rows `pitch` bytes apart; the size must be the
// one readSize gave. No EXIF rotation; images up to 16384 x 16384 decode.
HResult readRgba(const std::filesystem::path& path, void* pixels, std::uint32_t width, std::uint32_t height,
                 std::uint32_t pitch);

// Decodes encoded bytes into premultiplied 8-bit BGRA rows of width x 4 bytes.
HResult decodePremultipliedBgra(const void* bytes, std::size_t size, std::vector<std::uint8_t>& pixels,
                                std::uint32_t& width, std::uint32_t& height);

enum class SourceFormat { Bgr32, Pbgra32 };
enum class Container { Png, Jpeg };

struct WriteRequest {
    std::filesystem::path path;
    const void* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pitch = 0;
    SourceFormat format = SourceFormat::Bgr32;
    Container container = Container::Png;
    // The encoder's "ImageQuality" in 0 ... 1; negative: the encoder's default.
    float quality = -1.0f;
};

// Writes one frame at 72 dpi. The file appears only when complete; on failure
// `failedStep` names the step: "open", "encode" or "commit".
HResult write(const WriteRequest& request, const char*& failedStep);

}  // namespace Platform::Image
