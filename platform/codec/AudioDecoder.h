#pragma once

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVPacket;
struct AVFrame;

namespace Platform::Codec {

// Compressed audio to interleaved 16-bit samples. Every call runs libavcodec
// code, so callers run them under their fault guard; after a fault the decoder
// is abandoned and never touched or freed again.
class AudioDecoder {
public:
    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Whether any decoder is registered for the wave format tag.
    static bool hasDecoder(std::uint16_t tag);
    // Opens the first decoder of the record's tag that accepts it. The record is
    // a wave format of at least 18 bytes; its extra bytes are bounded by cbSize.
    bool open(const std::uint8_t* waveFormat, std::uint32_t size);
    // Decodes the whole packets of the bytes: through the parser where the codec
    // has one (which keeps a partial packet itself), else whole block-align
    // blocks, leaving a partial block to the caller. `used` gets the bytes taken.
    // Samples are appended to `output`. Returns 0 or the library's error code.
    int decode(const std::uint8_t* data, std::uint32_t size, std::uint32_t& used, std::vector<std::int16_t>& output);
    // Drops what the decoder holds, before a seek.
    int reset();
    // A fault left the context in an unknown state: it is leaked, not freed.
    void abandon() { abandoned_ = true; }
    bool isOpen() const { return context_ != nullptr; }

private:
    int decodePacket(const std::uint8_t* data, int size, std::vector<std::int16_t>& output);
    void release();

    AVCodecContext* context_ = nullptr;
    AVCodecParserContext* parser_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::uint32_t blockAlign_ = 0;
    bool abandoned_ = false;
};

}  // namespace Platform::Codec
