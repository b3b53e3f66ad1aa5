#pragma once

#include <cstdint>
#include <memory>

#include "core/DataBuffer.h"
#include "media/ImageBuffer.h"

namespace Platform::Codec {
class VideoDecoder;
}

namespace Media {

// Compressed frames of a reader's stream to "YUY2" or 32-bit rows. The reader
// copies the stream's bitmap header into `sourceFormat`, opens, probes its
// first frame with data, then asks for an output with `begin`.
class VideoDecompressor {
public:
    VideoDecompressor();
    ~VideoDecompressor();
    VideoDecompressor(const VideoDecompressor&) = delete;
    VideoDecompressor& operator=(const VideoDecompressor&) = delete;

    // A decoder for the handler code, else for the header's compression code.
    bool open(std::uint32_t handler);
    // Learns the picture layout from one frame, then forgets that frame.
    bool probe(const std::uint8_t* data, std::uint32_t size);
    // Fills `targetFormat` and asks for that output; false when refused.
    bool begin(std::uint32_t compression, std::uint16_t bitCount);
    // Decodes one frame into `targetBuffer`; false when the codec rejects it.
    // A fault raises; the decoder is then abandoned and the stream ends.
    bool decode(const std::uint8_t* data, std::uint32_t size, bool notKeyFrame);
    void close();
    bool isOpen() const { return decoder_ != nullptr; }

    System::DataBuffer sourceFormat;
    BitmapInfoHeader targetFormat;
    System::DataBuffer targetBuffer;

private:
    std::unique_ptr<Platform::Codec::VideoDecoder> decoder_;
    bool began_ = false;
};

}  // namespace Media
