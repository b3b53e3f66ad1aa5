#include "platform/image/ImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QList>
#include <QSaveFile>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/os/RegularFile.h"

namespace Platform::Image {

namespace {

// Qt's own limit on one decoded picture, in megabytes, so that 16384 x 16384 RGBA
// passes and nothing larger does.
constexpr int kAllocationLimitMegabytes = static_cast<int>(kMaxFrameBytes >> 20);
// 72 dpi in dots per metre, as Qt stores resolution.
constexpr int kDotsPerMeter72 = 2835;
// Enough of a file for the headers read here, comments of a PNM header included.
constexpr qint64 kHeadBytes = 512;
// Header fields are clamped before they are multiplied; larger pictures are refused anyway.
constexpr std::uint64_t kFieldCap = std::uint64_t(1) << 24;

void raiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(kAllocationLimitMegabytes); });
}

QString toQString(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

HResult readFailure(const QImageReader& reader)
{
    switch (reader.error()) {
    case QImageReader::FileNotFoundError: return kNotFound;
    case QImageReader::UnsupportedFormatError: return kComponentNotFound;
    default: return kBadImage;
    }
}

bool sizeAllowed(const QSize& size)
{
    return size.width() <= static_cast<int>(kMaxSide) && size.height() <= static_cast<int>(kMaxSide)
           && std::uint64_t(size.width()) * std::uint64_t(size.height()) <= kMaxPixels;
}

// Pixel bytes that an uncompressed header claims, and the bytes the file holds after it.
struct Extent {
    bool known = false;
    std::uint64_t claimed = 0;
    std::uint64_t present = 0;
};

std::uint32_t le16(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

std::uint32_t le32(const unsigned char* p)
{
    return le16(p) | le16(p + 2) << 16;
}

std::uint64_t capped(std::int64_t value)
{
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(value < 0 ? -value : value), kFieldCap);
}

// The information header sizes of the Windows layout (40 to 124 bytes, with their
// OS/2 and bit-field variants).
bool isWindowsInfoSize(std::uint64_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

Extent bmpExtent(const QByteArray& head, std::uint64_t fileSize)
{
    const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
    if (head.size() < 26 || p[0] != 'B' || p[1] != 'M') {
        return {};
    }
    const std::uint64_t offset = le32(p + 10);
    const std::uint64_t infoSize = le32(p + 14);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bits = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12) {
        width = le16(p + 18);
        height = le16(p + 20);
        bits = le16(p + 24);
    } else if (isWindowsInfoSize(infoSize) && head.size() >= 34) {
        width = capped(static_cast<std::int32_t>(le32(p + 18)));
        height = capped(static_cast<std::int32_t>(le32(p + 22)));
        bits = le16(p + 28);
        compression = le32(p + 30);
    } else {
        // A header cut short or of no known size: Qt still reads it as the Windows
        // layout and may take a size from it, so it counts as claiming data it lacks.
        return {true, kFieldCap, 0};
    }
    // Fields no writer makes: the decoder's reading of them differs from ours, so
    // nothing the header says can be measured. Such a file is refused.
    const bool knownBits = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // Run-length rows are stored bottom-up only; a top-down one is not a real file,
    // and the decoder leaves its picture partly unwritten.
    const bool topDown = infoSize != 12 && static_cast<std::int32_t>(le32(p + 22)) < 0;
    if (!knownBits || compression > 6 || (topDown && (compression == 1 || compression == 2))) {
        return {true, kFieldCap, 0};
    }
    // Only plain and bit-field rows are stored as they are; run-length, JPEG and
    // PNG data expand, and the pixel budget bounds them.
    if (compression != 0 && compression != 3 && compression != 6) {
        return {};
    }
    const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    const std::uint64_t start = std::max(offset, 14 + infoSize);
    return {true, rowBytes * height, fileSize > start ? fileSize - start : 0};
}

bool isPnmSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Binary PBM, PGM and PPM: "P4" to "P6", width, height, the largest sample but for
// P4, each number after blanks or comments, and one blank before the samples.
Extent pnmExtent(const QByteArray& head, std::uint64_t fileSize)
{
    if (head.size() < 3 || head[0] != 'P' || head[1] < '4' || head[1] > '6') {
        return {};
    }
    const char kind = head[1];
    const int count = kind == '4' ? 2 : 3;
    std::uint64_t field[3] = {};
    qsizetype i = 2;
    for (int f = 0; f < count; ++f) {
        while (i < head.size() && (isPnmSpace(head[i]) || head[i] == '#')) {
            if (head[i] == '#') {
                while (i < head.size() && head[i] != '\n' && head[i] != '\r') {
                    ++i;
                }
            } else {
                ++i;
            }
        }
        if (i >= head.size() || head[i] < '0' || head[i] > '9') {
            return {};
        }
        for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) {
            field[f] = std::min(field[f] * 10 + std::uint64_t(head[i] - '0'), kFieldCap);
        }
    }
    if (i >= head.size()) {
        return {};
    }
    const std::uint64_t start = std::uint64_t(i) + 1;
    const std::uint64_t width = field[0];
    const std::uint64_t height = field[1];
    const std::uint64_t sampleBytes = field[2] > 255 ? 2 : 1;
    const std::uint64_t claimed = kind == '4'   ? (width + 7) / 8 * height
                                  : kind == '5' ? width * height * sampleBytes
                                                : width * height * 3 * sampleBytes;
    return {true, claimed, fileSize > start ? fileSize - start : 0};
}

// Pictures up to this size are decoded whatever their file's size (64 MB at most);
// beyond it a compressed file must hold at least one byte for this many pixels.
// Deflate and LZW stay below 10,000 pixels a byte even on a picture of one colour.
constexpr std::uint64_t kFreePixels = std::uint64_t(4096) * 4096;
constexpr std::uint64_t kPixelsPerByte = 16384;

// A GIF decoder paints frame 0 on a canvas of the logical screen's size, however
// small the frame itself: those pixels are allocated and filled before any data is
// read. False for any other file.
bool gifCanvasPixels(const QByteArray& head, std::uint64_t& pixels)
{
    const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
    if (head.size() < 10 || std::memcmp(p, "GIF8", 4) != 0) {
        return false;
    }
    pixels = std::uint64_t(le16(p + 6)) * le16(p + 8);
    return true;
}

// What the checks before decoding learn about frame 0.
struct Header {
    QSize size;
    // The decoder may run out of data and leave rows unwritten: the data is
    // shorter than the header claims, or its extent is not measured (compressed).
    bool shortData = false;
    // Frame 0 itself, from decoders that tell their size only by decoding it.
    QImage decoded;
};

// Header checks shared by every read.
HResult readHeader(QImageReader& reader, Header& header)
{
    raiseAllocationLimit();
    reader.setAutoTransform(false);
    Extent extent;
    std::uint64_t fileSize = 0;
    bool gif = false;
    std::uint64_t canvas = 0;
    // Peeked before the decoder reads, so that its position is untouched.
    QIODevice* device = reader.device();
    if (device != nullptr && (device->isOpen() || device->open(QIODevice::ReadOnly))) {
        const QByteArray head = device->peek(kHeadBytes);
        fileSize = static_cast<std::uint64_t>(std::max<qint64>(device->size(), 0));
        gif = gifCanvasPixels(head, canvas);
        extent = bmpExtent(head, fileSize);
        if (!extent.known) {
            extent = pnmExtent(head, fileSize);
        }
    }
    reader.jumpToImage(0);
    if (!reader.canRead()) {
        return readFailure(reader);
    }
    header.size = reader.size();
    if (header.size.isValid() && !sizeAllowed(header.size)) {
        return kSizeOutOfRange;
    }
    // A few bytes standing for a huge picture are refused; a slightly cut file
    // still shows what it holds.
    if (extent.known && extent.present * 2 < extent.claimed) {
        return kBadImage;
    }
    // Compressed data is not measured, but no coder packs more than a few thousand
    // pixels into a byte: a large picture (or canvas) from fewer bytes than that is no
    // picture. A GIF has no free size: its codes stand for a few thousand pixels at most.
    if (!extent.known && fileSize > 0) {
        std::uint64_t pixels = canvas;
        if (header.size.isValid()) {
            pixels = std::max(pixels, std::uint64_t(header.size.width()) * std::uint64_t(header.size.height()));
        }
        if (pixels > (gif ? 0 : kFreePixels) && pixels > fileSize * kPixelsPerByte) {
            return kBadImage;
        }
    }
    header.shortData = !extent.known || extent.present < extent.claimed;
    if (!header.size.isValid()) {
        // Qt's allocation limit bounds this read.
        header.decoded = reader.read();
        if (header.decoded.isNull()) {
            return readFailure(reader);
        }
        header.size = header.decoded.size();
        if (!sizeAllowed(header.size)) {
            return kSizeOutOfRange;
        }
    }
    return Os::kOk;
}

// Decodes frame 0 into `out`, rows `pitch` bytes apart, in `target` (four bytes a
// pixel). A decoder whose own format has four bytes a pixel writes into `out`
// directly, and its rows convert in place one at a time: no second picture of that
// size is made. Decoders of fewer bits a pixel read their rows from the file at the
// picture's own pitch, so they decode into a picture of their own, a quarter of the
// size or less, which then converts row by row.
HResult decodeInto(QImageReader& reader, Header& header, std::uint8_t* out, std::uint32_t pitch,
                   QImage::Format target)
{
    QImage image = std::move(header.decoded);
    if (image.isNull()) {
        const QImage::Format native = reader.imageFormat();
        if (native != QImage::Format_Invalid && QImage::toPixelFormat(native).bitsPerPixel() == 32) {
            image = QImage(out, header.size.width(), header.size.height(), static_cast<qsizetype>(pitch), native);
        } else if (header.shortData && native != QImage::Format_Invalid) {
            // The decoder fills a picture of the right size and format in place; rows
            // a short file lacks then read as zero, not as what the heap held.
            image = QImage(header.size, native);
            if (image.isNull()) {
                return Os::kOutOfMemory;
            }
            image.fill(0);
        }
        if (!reader.read(&image)) {
            return readFailure(reader);
        }
    }
    if (image.size() != header.size) {
        return Os::kInvalidArgument;
    }
    if (image.constBits() == out && image.format() == target) {
        return Os::kOk;
    }
    const QList<QRgb> colours = image.colorTable();
    const std::size_t rowBytes = std::size_t(header.size.width()) * 4;
    for (int y = 0; y < header.size.height(); ++y) {
        QImage row(image.constScanLine(y), header.size.width(), 1, image.bytesPerLine(), image.format());
        if (!colours.isEmpty()) {
            row.setColorTable(colours);
        }
        const QImage converted = row.convertToFormat(target);
        if (converted.isNull()) {
            return Os::kOutOfMemory;
        }
        std::memcpy(out + std::size_t(y) * pitch, converted.constScanLine(0), rowBytes);
    }
    return Os::kOk;
}

// Sets the reader on the file when it is a regular one, read through the descriptor
// opened here. A device opened so has no name: as a reader made from the name does,
// the suffix's decoder is tried first, then the contents decide.
bool openRegular(const std::filesystem::path& path, QFile& device, QImageReader& reader)
{
    const int fd = Os::openRegularFile(path);
    if (fd < 0) {
        return false;
    }
    if (!device.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    reader.setDevice(&device);
    reader.setFormat(QFileInfo(toQString(path)).suffix().toLower().toLatin1());
    if (!reader.canRead()) {
        // A new device drops the decoder chosen for the suffix.
        device.seek(0);
        reader.setDevice(&device);
        reader.setFormat(QByteArray());
    }
    return true;
}

}  // namespace

HResult readSize(const std::filesystem::path& path, std::uint32_t& width, std::uint32_t& height)
{
    QFile device;
    QImageReader reader;
    if (!openRegular(path, device, reader)) {
        return kNotFound;
    }
    Header header;
    const HResult hr = readHeader(reader, header);
    if (hr < 0) {
        return hr;
    }
    width = static_cast<std::uint32_t>(header.size.width());
    height = static_cast<std::uint32_t>(header.size.height());
    return Os::kOk;
}

HResult readRgba(const std::filesystem::path& path, void* pixels, std::uint32_t width, std::uint32_t height,
                 std::uint32_t pitch)
{
    QFile device;
    QImageReader reader;
    if (!openRegular(path, device, reader)) {
        return kNotFound;
    }
    Header header;
    const HResult hr = readHeader(reader, header);
    if (hr < 0) {
        return hr;
    }
    if (static_cast<std::uint32_t>(header.size.width()) != width
        || static_cast<std::uint32_t>(header.size.height()) != height || pitch < std::uint64_t(width) * 4) {
        return Os::kInvalidArgument;
    }
    auto* out = static_cast<std::uint8_t*>(pixels);
    if (header.shortData && width > 0) {
        // The rows the file lacks stay black instead of showing old memory. An empty
        // picture has no memory to clear.
        for (std::uint32_t y = 0; y < height; ++y) {
            std::memset(out + std::size_t(y) * pitch, 0, std::size_t(width) * 4);
        }
    }
    return decodeInto(reader, header, out, pitch, QImage::Format_RGBA8888);
}

HResult decodePremultipliedBgra(const void* bytes, std::size_t size, std::vector<std::uint8_t>& pixels,
                                std::uint32_t& width, std::uint32_t& height)
{
    QByteArray data = QByteArray::fromRawData(static_cast<const char*>(bytes), static_cast<qsizetype>(size));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    Header header;
    HResult hr = readHeader(reader, header);
    if (hr < 0) {
        return hr;
    }
    width = static_cast<std::uint32_t>(header.size.width());
    height = static_cast<std::uint32_t>(header.size.height());
    pixels.assign(std::size_t(width) * height * 4, 0);
    // Little-endian ARGB32 lies in memory as B, G, R, A.
    hr = decodeInto(reader, header, pixels.data(), width * 4, QImage::Format_ARGB32_Premultiplied);
    if (hr < 0) {
        pixels.clear();
    }
    return hr;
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
