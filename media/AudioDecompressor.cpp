/*
 * Turns compressed bytes into 16-bit PCM through a platform codec. After open has made the decoder
 * and the source buffer, insertSourceData reserves space, decode turns the pending bytes into
 * decoded_, and copyDecoded or decodedData hands the result out. Calls into the codec run inside
 * guardedCall; when open, decode or discardSource catches a throw from one, the decoder is given
 * up without being destroyed.
 */
#include "AudioDecompressor.h"

#include <algorithm>
#include <cstring>

#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "platform/codec/AudioDecoder.h"

namespace Media {

// Defined here, where AudioDecoder is a complete type; the header only declares it, which is not
// enough for the unique_ptr member.
AudioDecompressor::AudioDecompressor() = default;

AudioDecompressor::~AudioDecompressor()
{
    // Released first, so that a throw from the delete cannot lead the member's own destructor to
    // delete it again.
    Platform::Codec::AudioDecoder* decoder = decoder_.release();
    if (decoder == nullptr) {
        return;
    }
    try {
        System::guardedCall([decoder] { delete decoder; }, "codec::AudioDecoder::close",
                            "Media::AudioDecompressor::~AudioDecompressor");
    } catch (...) {
        // Logged where it was built; what the fault left is not freed again.
    }
}

void AudioDecompressor::abandonDecoder()
{
    // The context's state is unknown after a fault: left unfreed, never used again.
    decoder_->abandon();
    static_cast<void>(decoder_.release());
    // Turns later decode calls into no-ops and keeps discardSource away from the null decoder
    // until open succeeds again.
    prepared_ = false;
    decoded_.clear();
    decodedRemaining = 0;
}

void AudioDecompressor::registerDrivers()
{
    System::guardedCall([] { return Platform::Codec::AudioDecoder::hasDecoder(0); }, "codec::AudioDecoder::hasDecoder",
                        "Media::AudioDecompressor::registerDrivers");
}

bool AudioDecompressor::open()
{
    // 16 bytes reach through bitsPerSample; cbSize may be absent.
    if (sourceFormat.data == nullptr || sourceFormat.size < 16) {
        return false;
    }
    auto decoder = std::make_unique<Platform::Codec::AudioDecoder>();
    bool opened = false;
    try {
        opened = System::guardedCall([&] { return decoder->open(sourceFormat.data, sourceFormat.size); },
                                     "codec::AudioDecoder::open", "Media::AudioDecompressor::open");
    } catch (...) {
        decoder->abandon();
        static_cast<void>(decoder.release());
        throw;
    }
    if (!opened) {
        return false;
    }
    decoder_ = std::move(decoder);
    // Two seconds at the target's byte rate, 352800 for 16-bit stereo at 44100 Hz, and at least
    // one byte.
    const std::uint32_t room = std::max<std::uint32_t>(2 * targetFormat.avgBytesPerSec, 1);
    sourceBuffer.allocMemory(room);
    sourcePending = 0;
    decodedRemaining = 0;
    decoded_.clear();
    prepared_ = true;
    return true;
}

std::uint8_t* AudioDecompressor::insertSourceData(std::uint32_t count)
{
    if (std::uint64_t(sourcePending) + count > sourceBuffer.size) {
        throw System::makeException("Media::AudioDecompressor::insertSourceData", "not enough source buffer.");
    }
    std::uint8_t* room = sourceBuffer.data + sourcePending;
    // The bytes count as pending before the caller has written them, so they must be filled in
    // before decode.
    sourcePending += count;
    return room;
}

void AudioDecompressor::decode()
{
    if (!prepared_) {
        return;
    }
    decoded_.clear();
    decodedRemaining = 0;
    std::uint32_t used = 0;
    int result = 0;
    try {
        result = System::guardedCall(
            [&] { return decoder_->decode(sourceBuffer.data, sourcePending, used, decoded_); },
            "codec::AudioDecoder::decode", "Media::AudioDecompressor::decode");
    } catch (...) {
        abandonDecoder();
        throw;
    }
    if (result < 0) {
        decoded_.clear();
        throw System::makeFormattedException("Media::AudioDecompressor::decode", "codec::AudioDecoder::decode failed.",
                                             L"MMRESULT = %d", result);
    }
    decodedRemaining = static_cast<std::uint32_t>(decoded_.size() * sizeof(std::int16_t));
    sourcePending -= used;
    if (used > 0 && sourcePending > 0) {
        // The ranges may overlap, hence memmove: with 1000 pending and 300 used, 700 bytes move
        // down from offset 300.
        std::memmove(sourceBuffer.data, sourceBuffer.data + used, sourcePending);
    }
}

void AudioDecompressor::discardSource()
{
    sourcePending = 0;
    decodedRemaining = 0;
    decoded_.clear();
    if (prepared_) {
        try {
            System::guardedCall([&] { return decoder_->reset(); }, "codec::AudioDecoder::reset",
                                "Media::AudioDecompressor::discardSource");
        } catch (...) {
            abandonDecoder();
            throw;
        }
    }
}

const std::uint8_t* AudioDecompressor::decodedData() const
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(decoded_.data());
    // The untaken bytes are the tail: of 4000 decoded with 1000 remaining, reading resumes at
    // offset 3000.
    return bytes + decoded_.size() * sizeof(std::int16_t) - decodedRemaining;
}

std::uint32_t AudioDecompressor::copyDecoded(std::uint8_t* into, std::uint32_t room)
{
    const std::uint32_t take = std::min(decodedRemaining, room);
    // Nothing decoded has no data pointer, which memcpy may not be given even for 0 bytes.
    if (take > 0) {
        std::memcpy(into, decodedData(), take);
        decodedRemaining -= take;
    }
    return take;
}

}  // namespace Media
