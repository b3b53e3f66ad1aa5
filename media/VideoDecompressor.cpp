/*
 * Turns the compressed frames of one stream into rows in `targetBuffer` through a codec decoder,
 * with a handler that gives the decoder up when a guarded open, probe or decode throws. The calls
 * build on each other: `sourceFormat` must be filled before `open`, `begin` needs an open decoder,
 * and `decode` works only once `begin` has set `began_`. Both `close` and a fault in `decode` take
 * the object back to the state before `open`.
 */
#include "VideoDecompressor.h"

#include <cstring>

#include "core/GuardedCall.h"
#include "platform/codec/VideoDecoder.h"

namespace Media {

namespace {

// Reads biCompression, at byte 16 of the bitmap header. The caller must have checked the size
// first; memcpy avoids assuming that the bytes are aligned.
std::uint32_t compressionOf(const System::DataBuffer& format)
{
    std::uint32_t code = 0;
    std::memcpy(&code, format.data + 16, 4);
    return code;
}

}  // namespace

VideoDecompressor::VideoDecompressor() = default;

VideoDecompressor::~VideoDecompressor()
{
    close();
}

bool VideoDecompressor::open(std::uint32_t handler)
{
    // Reopening drops the earlier decoder and clears `began_`, so no output setup carries over to
    // the new one.
    close();
    // 40 bytes is a full BITMAPINFOHEADER, which covers the fixed offsets 4, 8, 16 and 20 used in
    // this class.
    if (sourceFormat.data == nullptr || sourceFormat.size < 40) {
        return false;
    }
    auto decoder = std::make_unique<Platform::Codec::VideoDecoder>();
    const std::uint32_t compression = compressionOf(sourceFormat);
    bool opened = false;
    try {
        opened = System::guardedCall(
            [&] {
                // The header's code is tried only when the handler was refused and differs from
                // it, since the same code would just be refused again.
                return decoder->open(handler, sourceFormat.data, sourceFormat.size)
                       || (compression != handler && decoder->open(compression, sourceFormat.data, sourceFormat.size));
            },
            "codec::VideoDecoder::open", "Media::VideoDecompressor::open");
    } catch (...) {
        decoder->abandon();
        // Releasing without deleting keeps the unique_ptr from running the destructor on a faulted
        // decoder while the exception unwinds.
        static_cast<void>(decoder.release());
        throw;
    }
    if (opened) {
        // Only an accepted decoder is kept, so `isOpen` stays false after a refusal and the local
        // one is destroyed here.
        decoder_ = std::move(decoder);
    }
    return opened;
}

bool VideoDecompressor::probe(const std::uint8_t* data, std::uint32_t size)
{
    if (decoder_ == nullptr) {
        return false;
    }
    try {
        return System::guardedCall([&] { return decoder_->probe(data, size); }, "codec::VideoDecoder::probe",
                                   "Media::VideoDecompressor::probe")
               >= 0;
    } catch (...) {
        decoder_->abandon();
        static_cast<void>(decoder_.release());
        throw;
    }
}

bool VideoDecompressor::begin(std::uint32_t compression, std::uint16_t bitCount)
{
    if (decoder_ == nullptr || sourceFormat.size < 40) {
        return false;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::memcpy(&width, sourceFormat.data + 4, 4);
    std::memcpy(&height, sourceFormat.data + 8, 4);
    // A negative height marks a top-down bitmap; only its magnitude is needed for the output size.
    height = height < 0 ? -height : height;
    targetFormat = BitmapInfoHeader{};
    targetFormat.biSize = 40;
    targetFormat.biWidth = width;
    targetFormat.biHeight = height;
    targetFormat.biPlanes = 1;
    targetFormat.biBitCount = bitCount;
    targetFormat.biCompression = compression;
    // Rows are padded to a multiple of 4 bytes: width 5 at 16 bits is 10 bytes, and (10 + 3) & ~3
    // gives 12.
    const std::uint32_t row = (std::uint32_t(width) * bitCount / 8 + 3) & ~3u;
    targetFormat.biSizeImage = row * std::uint32_t(height);
    const bool accepted = System::guardedCall([&] { return decoder_->accepts(compression, bitCount); },
                                              "codec::VideoDecoder::accepts", "Media::VideoDecompressor::begin");
    if (!accepted) {
        return false;
    }
    targetBuffer.allocMemory(targetFormat.biSizeImage);
    std::memset(targetBuffer.data, 0, targetBuffer.size);
    began_ = decoder_->begin(compression, bitCount, row);
    return began_;
}

bool VideoDecompressor::decode(const std::uint8_t* data, std::uint32_t size, bool notKeyFrame)
{
    if (decoder_ == nullptr || !began_) {
        return false;
    }
    // Byte 20 is biSizeImage; compressed frames differ in length, so the header is updated for
    // each one.
    std::memcpy(sourceFormat.data + 20, &size, 4);
    try {
        return System::guardedCall([&] { return decoder_->decode(data, size, notKeyFrame, targetBuffer.data); },
                                   "codec::VideoDecoder::decode", "Media::VideoDecompressor::decode")
               >= 0;
    } catch (...) {
        decoder_->abandon();
        static_cast<void>(decoder_.release());
        // With the decoder gone too, later calls to `decode` return false until the stream is
        // opened and begun again.
        began_ = false;
        throw;
    }
}

void VideoDecompressor::close()
{
    began_ = false;
    // Ownership is given up before the delete, so a fault in the destructor cannot lead to a
    // second delete. Repeated calls end at the null check.
    Platform::Codec::VideoDecoder* decoder = decoder_.release();
    if (decoder == nullptr) {
        return;
    }
    try {
        System::guardedCall([decoder] { delete decoder; }, "codec::VideoDecoder::close",
                            "Media::VideoDecompressor::close");
    } catch (...) {
        // Logged where it was built; what the fault left is not freed again.
    }
}

}  // namespace Media
