#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/DataBuffer.h"

namespace Platform::Codec {
class AudioDecoder;
}

namespace Media {

// The 18-byte wave format record of RIFF files, without its extra bytes.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t cbSize = 0;
};

// Compressed audio of a reader's stream to 16-bit PCM. The reader copies the
// stream's wave format into `sourceFormat`, sets `targetFormat`, opens, then
// repeats: room for bytes, read into it, decode, take the decoded bytes.
class AudioDecompressor {
public:
    AudioDecompressor();
    ~AudioDecompressor();
    AudioDecompressor(const AudioDecompressor&) = delete;
    AudioDecompressor& operator=(const AudioDecompressor&) = delete;

    // The decoder table is built once per process, on first use; this builds it now.
    static void registerDrivers();
    // False when no decoder of the tag accepts the format; nothing is raised.
    bool open();
    // Room for `count` more compressed bytes after the pending ones; the pending
    // count includes them on return. Raises when they would not fit.
    std::uint8_t* insertSourceData(std::uint32_t count);
    // Decodes the pending whole packets; a partial one stays at the start of the
    // source buffer. A decoder error or fault raises and keeps the pending bytes.
    void decode();
    // Forgets the pending source bytes and what the decoder holds, for a seek.
    void discardSource();

    // Decoded bytes not yet taken: [decoded - remaining, decoded) of the target.
    const std::uint8_t* decodedData() const;
    std::uint32_t decodedRemaining = 0;
    void takeDecoded(std::uint32_t count) { decodedRemaining -= count; }
    // Takes up to `room` decoded bytes into `into`; returns how many.
    std::uint32_t copyDecoded(std::uint8_t* into, std::uint32_t room);

    System::DataBuffer sourceFormat;
    WaveFormat targetFormat;
    System::DataBuffer sourceBuffer;
    std::uint32_t sourcePending = 0;

private:
    void abandonDecoder();

    std::unique_ptr<Platform::Codec::AudioDecoder> decoder_;
    std::vector<std::int16_t> decoded_;
    bool prepared_ = false;
};

}  // namespace Media
