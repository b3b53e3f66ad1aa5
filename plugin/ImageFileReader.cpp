/*
 * Opens uncompressed BMP and true-colour TGA files and presents each as a video of one frame. open
 * reads only the headers, refuses layouts the reader does not decode and stores where the pixels
 * lie; readVideo opens the file again on each call and fills a new ImageBuffer from those fields.
 * Both readVideo methods read through the shared Cache::videoInputBuffer under its mutex. They
 * need an open that returned true, which createInputFile ensures by handing out only such files.
 */
#include "plugin/ImageFileReader.h"

#include <cstring>
#include <exception>
#include <mutex>

#include "core/CacheService.h"
#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "media/ImageBuffer.h"

using namespace std::string_literals;

namespace Plugin {

namespace {

// Sides past what any decoder of the program is asked for are refused before
// pixel memory is taken for a header's claim.
constexpr std::uint32_t kMaxSide = 16384;

constexpr std::int32_t kBgra = 87;
constexpr std::int32_t kBgrx = 88;

#pragma pack(push, 1)
// Without one-byte packing the compiler would pad after type to align size, and the struct would
// take 16 bytes instead of the 14 in the file.
struct BmpFileHeader {
    std::uint16_t type;
    std::uint32_t size;
    std::uint16_t reserved1;
    std::uint16_t reserved2;
    std::uint32_t offBits;
};
struct TgaHeader {
    std::uint8_t idLength;
    std::uint8_t colorMapType;
    std::uint8_t imageType;
    std::uint16_t colorMapStart;
    std::uint16_t colorMapLength;
    std::uint8_t colorMapBits;
    std::uint16_t xOrigin;
    std::uint16_t yOrigin;
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t bitsPerPixel;
    std::uint8_t descriptor;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14);
static_assert(sizeof(TgaHeader) == 18);

Cache::WorkBuffer& videoBuffer()
{
    if (Cache::videoInputBuffer == nullptr) {
        throw System::makeException("Plugin::ImageFileReader", "no video read buffer.");
    }
    return *Cache::videoInputBuffer;
}

// Swaps rows from both ends towards the middle; with an odd count the middle row stays. The height
// must be at least 1, since height - 1 is unsigned and would wrap at 0; open refuses such files.
void flipRows(Media::ImageBuffer& image)
{
    std::vector<std::uint8_t> row(image.pitch);
    for (std::uint32_t top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = image.pixels.data + std::size_t(top) * image.pitch;
        std::uint8_t* b = image.pixels.data + std::size_t(bottom) * image.pitch;
        std::memcpy(row.data(), a, image.pitch);
        std::memcpy(a, b, image.pitch);
        std::memcpy(b, row.data(), image.pitch);
    }
}

}  // namespace

// The s suffix builds the filter from the literal's full length. As a plain literal it would end
// at the first NUL and lose all but the first description.
ImageFileReader::ImageFileReader()
    : InputPlugin(L"Uncompressed Image File Reader", L"BmpFile (*.bmp)\0*.bmp\0TgaFile (*.tga)\0*.tga\0\0"s, L"",
                  ReadsVideo | ReadsImage)
{
}

std::shared_ptr<InputFile> ImageFileReader::createInputFile(const std::wstring& path, std::int32_t)
{
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension == L"bmp") {
        auto file = std::make_shared<InputBmpImageFile>(path);
        return file->open() ? file : nullptr;
    }
    if (extension == L"tga") {
        auto file = std::make_shared<InputTgaImageFile>(path);
        return file->open() ? file : nullptr;
    }
    return nullptr;
}

bool ImageFileReader::InputBmpImageFile::open()
{
    BmpFileHeader fileHeader{};
    Media::BitmapInfoHeader info{};
    std::uint64_t fileSize = 0;
    try {
        System::File file;
        file.open(System::FileName::expandedPath(path), System::File::READ);
        file.readBlock(&fileHeader, sizeof(fileHeader));
        file.readBlock(&info, sizeof(info));
        fileSize = file.getSize();
    } catch (const std::exception&) {
        return false;
    }
    // 0x4D42 is "BM" read as a little-endian number. Only the 40-byte info header with compression
    // 0 is taken, so files with the longer V4 or V5 headers are refused.
    if (fileHeader.type != 0x4D42 || info.biSize != 40 || info.biCompression != 0
        || (info.biBitCount != 24 && info.biBitCount != 32)) {
        return false;
    }
    // Widened before the minus sign, since the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    const std::int64_t w = info.biWidth < 0 ? -std::int64_t(info.biWidth) : info.biWidth;
    const std::int64_t h = info.biHeight < 0 ? -std::int64_t(info.biHeight) : info.biHeight;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        return false;
    }
    // A header claiming more rows than the file holds would take the memory before the read fails.
    const std::uint64_t rowBytes = (std::uint64_t(w) * info.biBitCount / 8 + 3) & ~std::uint64_t(3);
    // BMP rows are padded to 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    if (std::uint64_t(fileHeader.offBits) + rowBytes * std::uint64_t(h) > fileSize) {
        return false;
    }
    flags = HasVideo;
    frameCount = 1;
    rate = 1;
    scale = 1;
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    pixelFormat = info.biBitCount == 32 ? kBgra : kBgrx;
    dataOffset = fileHeader.offBits;
    topDown = info.biHeight < 0;
    return true;
}

std::shared_ptr<Media::ImageBuffer> ImageFileReader::InputBmpImageFile::readVideo(std::int32_t)
{
    Cache::WorkBuffer& buffer = videoBuffer();
    // Held to the end, because the pixels stay in the shared buffer until convertFrom has read
    // them into the image.
    std::lock_guard lock(buffer.mutex);
    System::File file;
    file.open(System::FileName::expandedPath(path), System::File::READ);
    file.seek(dataOffset, System::File::Origin::Begin);
    Media::BitmapInfoHeader header{};
    Media::ImageBuffer::getBitmapInfoHeader(header, static_cast<std::uint32_t>(pixelFormat),
                                            static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    buffer.bytes.allocMemory(header.biSizeImage);
    file.readBlock(buffer.bytes.data, header.biSizeImage);
    auto image = Media::ImageBuffer::makeShared(static_cast<std::uint32_t>(pixelFormat),
                                                static_cast<std::uint32_t>(width),
                                                static_cast<std::uint32_t>(height), 0);
    image->convertFrom(header, buffer.bytes.data);
    // The header given to convertFrom is built from format and sides alone and does not carry the
    // file's row order, so a top-down file is turned over afterwards.
    if (topDown) {
        flipRows(*image);
    }
    return image;
}

bool ImageFileReader::InputTgaImageFile::open()
{
    TgaHeader header{};
    std::uint64_t fileSize = 0;
    try {
        System::File file;
        file.open(System::FileName::expandedPath(path), System::File::READ);
        file.readBlock(&header, sizeof(header));
        fileSize = file.getSize();
    } catch (const std::exception&) {
        return false;
    }
    // Image type 2 is uncompressed true colour. Descriptor bit 0x10 marks rows stored from right
    // to left, which readVideo does not handle.
    if (header.imageType != 2 || (header.bitsPerPixel != 24 && header.bitsPerPixel != 32)
        || (header.descriptor & 0x10) != 0 || header.width == 0 || header.height == 0 || header.width > kMaxSide
        || header.height > kMaxSide) {
        return false;
    }
    flags = HasVideo;
    frameCount = 1;
    rate = 1;
    scale = 1;
    width = header.width;
    height = header.height;
    pixelFormat = header.bitsPerPixel == 32 ? kBgra : kBgrx;
    // The pixels follow the identification field and any colour map.
    const std::uint32_t mapBytes =
        header.colorMapType != 0 ? std::uint32_t(header.colorMapLength) * ((header.colorMapBits + 7u) / 8u) : 0;
    // 18 is the header size. A map of 256 entries at 24 bits takes 256 * 3 = 768 bytes, so without
    // an identification field the pixels start at 786; 15-bit entries round up to 2 bytes each.
    dataOffset = 18 + std::uint32_t(header.idLength) + mapBytes;
    rowBytes = std::uint32_t(header.width) * header.bitsPerPixel / 8;
    // TGA rows have no padding. The product fits 32 bits, being at most 16384 * 4 * 16384 = 2^30.
    dataSize = rowBytes * header.height;
    direction = (header.descriptor & 0x20) != 0 ? 1 : -1;
    return std::uint64_t(dataOffset) + dataSize <= fileSize;
}

std::shared_ptr<Media::ImageBuffer> ImageFileReader::InputTgaImageFile::readVideo(std::int32_t)
{
    Cache::WorkBuffer& buffer = videoBuffer();
    std::lock_guard lock(buffer.mutex);
    System::File file;
    file.open(System::FileName::expandedPath(path), System::File::READ);
    file.seek(dataOffset, System::File::Origin::Begin);
    buffer.bytes.allocMemory(dataSize);
    file.readBlock(buffer.bytes.data, dataSize);
    auto image = Media::ImageBuffer::makeShared(static_cast<std::uint32_t>(pixelFormat),
                                                static_cast<std::uint32_t>(width),
                                                static_cast<std::uint32_t>(height), 0);
    for (std::int32_t y = 0; y < height; ++y) {
        // Output row 0 is the top row: with the origin at the bottom and 480 rows, it is taken
        // from source row 479.
        const std::int32_t sourceRow = direction > 0 ? y : height - 1 - y;
        const std::uint8_t* in = buffer.bytes.data + std::size_t(sourceRow) * rowBytes;
        std::uint8_t* out = image->pixels.data + std::size_t(y) * image->pitch;
        if (pixelFormat == kBgra) {
            std::memcpy(out, in, rowBytes);
        } else {
            // Widens 3-byte pixels to 4 bytes: pixel 2 moves from source bytes 6 to 8 to output
            // bytes 8 to 10, and byte 11 becomes 0.
            for (std::int32_t x = 0; x < width; ++x) {
                out[4 * x] = in[3 * x];
                out[4 * x + 1] = in[3 * x + 1];
                out[4 * x + 2] = in[3 * x + 2];
                out[4 * x + 3] = 0;
            }
        }
    }
    return image;
}

}  // namespace Plugin
