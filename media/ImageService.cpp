/*
 * Moves pictures between files, compiled-in resources and pixel buffers, with the actual decoding
 * and encoding done by the platform image layer. A load asks for the size first, allocates an
 * ImageBuffer of that size and then has the pixels written into it at the buffer's own pitch.
 * Compiled-in pictures are decoded to premultiplied BGRA pixels, and the drawing bitmap is built
 * from those. Saves gather their arguments into one write request. Failures raise exceptions that
 * carry the name of the failed step, so a returned pointer is a finished picture.
 */
#include "media/ImageService.h"

#include <cstring>
#include <vector>

#include "core/Exception.h"
#include "core/FileError.h"
#include "media/ImageBuffer.h"
#include "platform/draw/Bitmap.h"
#include "platform/image/BitmapPixels.h"
#include "platform/image/EmbeddedImage.h"
#include "platform/image/ImageFile.h"
#include "platform/os/ErrorCode.h"

namespace Media {

ImageService::ImageService() = default;
ImageService::~ImageService() = default;

bool ImageService::canLoadFile(const std::filesystem::path& path, std::uint32_t& format, std::uint32_t& width,
                               std::uint32_t& height)
{
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    System::checkHResult(Platform::Image::readSize(path, w, h), "factory->CreateDecoderFromFilename",
                         "Media::ImageService::canLoadFile");
    // The outputs are set after the header was read, so a raise leaves the caller's values
    // untouched.
    format = 28;
    width = w;
    height = h;
    // Every decoded picture converts to 8-bit RGBA.
    return true;
}

std::shared_ptr<ImageBuffer> ImageService::loadFromFile(const std::filesystem::path& path)
{
    const char* place = "Media::ImageService::loadFromFile";
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    System::checkHResult(Platform::Image::readSize(path, width, height), "factory->CreateDecoderFromFilename", place);
    auto image = ImageBuffer::makeShared(28, width, height, 0);
    // The pitch goes along because rows in the buffer may be longer than width * 4 bytes.
    System::checkHResult(Platform::Image::readRgba(path, image->pixels.data, width, height, image->pitch),
                         "converter->CopyPixels", place);
    return image;
}

std::shared_ptr<ImageBuffer> ImageService::loadResourcePixels(int id)
{
    const char* place = "Media::ImageService::loadFromResource";
    std::vector<std::uint8_t> bytes;
    if (!Platform::Image::readEmbeddedImage(id, bytes)) {
        // The code must be set before the exception is made, since that reads the last error.
        Platform::Os::setLastError(1813);  // the resource type has no such name
        throw System::makeLastErrorException("FindResource", place);
    }
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    System::checkHResult(Platform::Image::decodePremultipliedBgra(bytes.data(), bytes.size(), pixels, width, height),
                         "factory->CreateDecoderFromStream", place);
    auto image = ImageBuffer::makeShared(87, width, height, 0);
    // Decoded rows are packed, buffer rows lie pitch bytes apart, so one copy of the whole block
    // would shear the picture. At width 100 and a pitch of 512, row 2 goes from byte 800 to byte
    // 1024. The size_t casts keep the offsets from wrapping at 32 bits.
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(image->pixels.data + std::size_t(y) * image->pitch, pixels.data() + std::size_t(y) * width * 4,
                    std::size_t(width) * 4);
    }
    return image;
}

std::unique_ptr<Platform::Draw::Bitmap> ImageService::loadFromResource(int id)
{
    const auto image = loadResourcePixels(id);
    auto bitmap = Platform::Image::createBitmap(image->pixels.data, image->width, image->height, image->pitch,
                                                Platform::Image::PixelLayout::PremultipliedBgra);
    if (!bitmap) {
        throw System::makeHResultException("target->CreateBitmapFromWicBitmap", "Media::ImageService::loadFromResource",
                                           Platform::Os::kOutOfMemory);
    }
    return bitmap;
}

void ImageService::saveToFile(const std::filesystem::path& path, const void* pixels, std::uint32_t width,
                              std::uint32_t height, std::uint32_t pitch, PixelFormat format, Container container,
                              const std::wstring* optionName, const float* optionValue)
{
    Platform::Image::WriteRequest request;
    request.path = path;
    request.pixels = pixels;
    request.width = width;
    request.height = height;
    request.pitch = pitch;
    request.format = format == PixelFormat::Bgr32 ? Platform::Image::SourceFormat::Bgr32
                                                  : Platform::Image::SourceFormat::Pbgra32;
    request.container = container == Container::Png ? Platform::Image::Container::Png
                                                    : Platform::Image::Container::Jpeg;
    // The option bag ignores names it does not know.
    if (optionName != nullptr && optionValue != nullptr && *optionName == L"ImageQuality") {
        // With another option name, or either pointer null, the request keeps its default quality.
        request.quality = *optionValue;
    }
    // The writer names the stage it failed in; the empty start keeps strcmp valid, and a stage
    // other than "open" or "commit" is reported as WriteSource.
    const char* step = "";
    const Platform::Os::HResult hr = Platform::Image::write(request, step);
    if (hr < 0) {
        const char* call = std::strcmp(step, "open") == 0     ? "stream->InitializeFromFilename"
                           : std::strcmp(step, "commit") == 0 ? "encoder->Commit"
                                                              : "frame->WriteSource";
        throw System::makeFileWriteException(call, "Media::ImageService::saveToFile", hr, path.wstring());
    }
}

void ImageService::saveToJpegFile(const std::filesystem::path& path, const ImageBuffer& image, std::uint32_t quality)
{
    // Name and value are passed by address and must live until the save returns. A quality of 90
    // becomes 0.9.
    const std::wstring name = L"ImageQuality";
    const float value = static_cast<float>(quality) / 100.0f;
    saveToFile(path, image.pixels.data, image.width, image.height, image.pitch, PixelFormat::Bgr32, Container::Jpeg,
               &name, &value);
}

}  // namespace Media
