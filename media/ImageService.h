#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Platform::Draw {
class Bitmap;
}

namespace Media {

class ImageBuffer;

// Still-image files and the pictures compiled into the program. Each call makes
// its own decoder or encoder; the service keeps no state, so any thread may call.
class ImageService {
public:
    // Source pixel layouts of a save: 32-bit BGR (fourth byte ignored) and premultiplied BGRA.
    enum class PixelFormat { Bgr32, Pbgra32 };
    enum class Container { Png, Jpeg };

    ImageService();
    ~ImageService();
    ImageService(const ImageService&) = delete;
    ImageService& operator=(const ImageService&) = delete;

    // Reads the header only; a file no decoder reads throws.
    static bool canLoadFile(const std::filesystem::path& path, std::uint32_t& format, std::uint32_t& width,
                            std::uint32_t& height);
    // Frame 0 as straight 8-bit RGBA (format 28) at the default pitch.
    static std::shared_ptr<ImageBuffer> loadFromFile(const std::filesystem::path& path);
    // A compiled-in picture (ids 133 to 163) as a premultiplied drawing bitmap. Bitmaps
    // of the drawing layer serve every target, so no target is named.
    static std::unique_ptr<Platform::Draw::Bitmap> loadFromResource(int id);
    // The same picture as premultiplied BGRA pixels, format 87.
    static std::shared_ptr<ImageBuffer> loadResourcePixels(int id);
    // One frame at 72 dpi; one encoder option ("ImageQuality", 0 ... 1) or none (both null).
    // A failed save leaves no file.
    static void saveToFile(const std::filesystem::path& path, const void* pixels, std::uint32_t width,
                           std::uint32_t height, std::uint32_t pitch, PixelFormat format, Container container,
                           const std::wstring* optionName, const float* optionValue);
    static void saveToJpegFile(const std::filesystem::path& path, const ImageBuffer& image, std::uint32_t quality);
};

}  // namespace Media
