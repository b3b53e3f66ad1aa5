#include "platform/image/ImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>

#include <cmath>
#include <cstring>
#include <mutex>

namespace Platform::Image {

namespace {

// Qt's default limit (256 MB) refuses 16384 x 16384 RGBA; 1 GB admits it.
constexpr int kAllocationLimitMegabytes = 1024;
// 72 dpi in dots per metre, as Qt stores resolution.
constexpr int kDotsPerMeter72 = 2835;

void raiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(kAllocationLimitMegabytes); });
}

QString toQString(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

void prepare(QImageReader& reader)
{
    raiseAllocationLimit();
    reader.setAutoTransform(false);
    reader.jumpToImage(0);
}

HResult readFailure(const QImageReader& reader)
{
    switch (reader.error()) {
    case QImageReader::FileNotFoundError: return kNotFound;
    case QImageReader::UnsupportedFormatError: return kComponentNotFound;
    default: return kBadImage;
    }
}

}  // namespace

HResult readSize(const std::filesystem::path& path, std::uint32_t& width, std::uint32_t& height)
{
    QImageReader reader(toQString(path));
    prepare(reader);
    if (!reader.canRead()) {
        return readFailure(reader);
    }
    QSize size = reader.size();
    if (!size.isValid()) {
        // Some decoders only know the size after reading.
        const QImage image = reader.read();
        if (image.isNull()) {
            return readFailure(reader);
        }
        size = image.size();
    }
    width = static_cast<std::uint32_t>(size.width());
    height = static_cast<std::uint32_t>(size.height());
    return Os::kOk;
}

HResult readRgba(const std::filesystem::path& path, void* pixels, std::uint32_t width, std::uint32_t height,
                 std::uint32_t pitch)
{
    QImageReader reader(toQString(path));
    prepare(reader);
    QImage image = reader.read();
    if (image.isNull()) {
        return readFailure(reader);
    }
    image = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) {
        return Os::kOutOfMemory;
    }
    if (static_cast<std::uint32_t>(image.width()) != width || static_cast<std::uint32_t>(image.height()) != height
        || pitch < width * 4) {
        return Os::kInvalidArgument;
    }
    auto* out = static_cast<std::uint8_t*>(pixels);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(out + std::size_t(y) * pitch, image.constScanLine(static_cast<int>(y)), std::size_t(width) * 4);
    }
    return Os::kOk;
}

HResult decodePremultipliedBgra(const void* bytes, std::size_t size, std::vector<std::uint8_t>& pixels,
                                std::uint32_t& width, std::uint32_t& height)
{
    QByteArray data = QByteArray::fromRawData(static_cast<const char*>(bytes), static_cast<qsizetype>(size));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    prepare(reader);
    QImage image = reader.read();
    if (image.isNull()) {
        return readFailure(reader);
    }
    // Little-endian ARGB32 lies in memory as B, G, R, A.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    width = static_cast<std::uint32_t>(image.width());
    height = static_cast<std::uint32_t>(image.height());
    pixels.resize(std::size_t(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + std::size_t(y) * width * 4, image.constScanLine(static_cast<int>(y)),
                    std::size_t(width) * 4);
    }
    return Os::kOk;
}

HResult write(const WriteRequest& request, const char*& failedStep)
{
    failedStep = "open";
    QSaveFile file(toQString(request.path));
    if (!file.open(QIODevice::WriteOnly)) {
        return file.error() == QFileDevice::PermissionsError ? Os::hresultFromWin32(5) : kNotFound;
    }
    failedStep = "encode";
    const QImage::Format format = request.format == SourceFormat::Bgr32 ? QImage::Format_RGB32
                                                                        : QImage::Format_ARGB32_Premultiplied;
    // A view of the caller's memory; the writer converts what the container needs.
    QImage image(static_cast<const uchar*>(request.pixels), static_cast<int>(request.width),
                 static_cast<int>(request.height), static_cast<qsizetype>(request.pitch), format);
    if (image.isNull()) {
        file.cancelWriting();
        return Os::kInvalidArgument;
    }
    image.setDotsPerMeterX(kDotsPerMeter72);
    image.setDotsPerMeterY(kDotsPerMeter72);
    QImageWriter writer(&file, request.container == Container::Png ? "png" : "jpeg");
    if (request.quality >= 0.0f) {
        writer.setQuality(static_cast<int>(std::lround(request.quality * 100.0f)));
    }
    if (!writer.write(image)) {
        file.cancelWriting();
        return kBadImage;
    }
    failedStep = "commit";
    if (!file.commit()) {
        return Os::kFail;
    }
    failedStep = "";
    return Os::kOk;
}

}  // namespace Platform::Image
