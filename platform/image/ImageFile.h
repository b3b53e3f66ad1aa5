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
constexpr HResult kSizeOutOfRange = static_cast<HResult>(0x88982F51);     // a side or the pixel count too large

// The largest picture a decoder is asked for: each side, and the pixels of one frame.
constexpr std::uint32_t kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = std::uint64_t(kMaxSide) * kMaxSide;
// The memory one decoded frame may take, of any reader: the pixel budget at four bytes a pixel.
constexpr std::uint64_t kMaxFrameBytes = kMaxPixels * 4;

// Size of frame 0 from the file's header. A size past the limits above, or
// uncompressed data far shorter than the header claims, is refused before any
// pixel memory is taken.
HResult readSize(const std::filesystem::path& path, std::uint32_t& width, std::uint32_t& height);

// Frame 0 as straight 8-bit RGBA rows `pitch` bytes apart; the size must be the
// one readSize gave, with the same refusals. The decoder writes into `pixels`
// itself, so no second picture of that size is made. No EXIF rotation.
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
