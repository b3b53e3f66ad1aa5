#pragma once

#include <cstdint>

struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;

namespace Platform::Codec {

// Compressed video frames to "YUY2" rows (top-down) or 32-bit BGRA rows
// (bottom-up), as device-independent bitmaps lie. Every call runs libavcodec
// code, so callers run them under their fault guard; after a fault the decoder
// is abandoned and never touched or freed again.
class VideoDecoder {
public:
    VideoDecoder() = default;
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens the first decoder of the code that accepts the bitmap header (40
    // bytes, any further bytes being the codec's extra data).
    bool open(std::uint32_t fourCc, const std::uint8_t* format, std::uint32_t size);
    // The picture layout is known only after a frame: decodes one packet (and
    // drains), notes the layout, then flushes. Returns 0 or the library's code.
    int probe(const std::uint8_t* data, std::uint32_t size);
    bool probed() const { return pixelFormat_ >= 0; }
    // "YUY2" at 16 bits for Y'CbCr and grey layouts without alpha whose matrix the
    // decoder does not state; BGRA at 32 bits for every other picture; nothing else.
    bool accepts(std::uint32_t compression, std::uint16_t bitCount) const;
    // Chooses the output; the target holds height rows of `stride` bytes, at
    // least the row's pixels.
    bool begin(std::uint32_t compression, std::uint16_t bitCount, std::uint32_t stride);
    // Sends the packet (an empty one is not sent: it would end the stream) and
    // converts a frame that comes out into the target; without one the target
    // keeps the previous output. Returns 0 or the library's error code.
    int decode(const std::uint8_t* data, std::uint32_t size, bool notKeyFrame, std::uint8_t* target);
    void abandon() { abandoned_ = true; }
    bool isOpen() const { return context_ != nullptr; }

private:
    int convert(std::uint8_t* target);
    void release();

    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    // The scaler's output, copied into the target row by row.
    AVFrame* scaled_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int pixelFormat_ = -1;
    int scalerFormat_ = -1;
    int scalerRange_ = -1;
    int scalerMatrix_ = -1;
    bool statedMatrix_ = false;
    std::uint32_t compression_ = 0;
    std::uint32_t stride_ = 0;
    std::uint32_t rowBytes_ = 0;
    bool yuy2_ = false;
    bool abandoned_ = false;
};

}  // namespace Platform::Codec
