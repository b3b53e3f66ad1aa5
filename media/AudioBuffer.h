#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/AlignedBuffer.h"

namespace Cache {
struct WorkBuffer;
}

namespace Media {

// Interleaved samples for the file output and the script audio queries.
struct RawAudioBuffer {
    System::AlignedBuffer data;
    std::uint32_t sampleCount = 0;
    // Bytes per sample frame, set by the caller (channels x bits / 8).
    std::uint32_t blockAlign = 0;
    // 1 integer PCM, 3 IEEE float.
    std::uint32_t formatTag = 0;
    std::uint32_t bitsPerSample = 0;
    std::uint32_t channels = 0;
};

// A layer's volume and balance as gains of the two channels.
struct Volume {
    float left = 1.0f;
    float right = 1.0f;
};

// Two planes of float samples. A mono buffer reads as two equal channels:
// channel 1 is `left` unless the buffer is stereo.
class AudioBuffer {
public:
    AudioBuffer() = default;
    AudioBuffer(AudioBuffer&&) = default;
    AudioBuffer& operator=(AudioBuffer&&) = default;

    // Contents are not kept when a plane grows and not cleared otherwise; the samples added,
    // and the padding up to the next multiple of eight, are zero.
    void resize(std::int32_t samples, std::int32_t channels);
    void clear();
    // Zeroes the samples from index to the end.
    void clearFrom(std::uint32_t index);
    std::unique_ptr<AudioBuffer> clone() const;
    // Copies [begin, end) of the source to the destination index, cut to the room
    // left; returns the index after the last sample written.
    std::uint32_t copyFrom(std::uint32_t destinationIndex, const AudioBuffer& source, std::uint32_t begin,
                           std::uint32_t end);
    // Adds the source times the gains, one fused multiply-add per sample.
    void mix(const AudioBuffer& source, float leftGain, float rightGain);
    float* getChannelData(std::int32_t channel) const;
    // Float pairs (channel 0, channel 1), as the audio output plays them.
    std::unique_ptr<System::AlignedBuffer> toInterleavedStereo() const;
    // Interleaved samples in the target's format tag, bits and channels; others throw.
    void convertTo(RawAudioBuffer& target) const;
    // Peak-held, smoothed band magnitudes (0 … 32767) over 2048-sample windows,
    // low bands first; at most 1024 bands.
    std::vector<float> getSpectrum(std::int32_t bands) const;
    // Magnitudes of the 1024 positive bins of the mono sum's last 2048-sample window.
    std::vector<float> getFourier() const;

    System::AlignedBuffer left;
    System::AlignedBuffer right;
    std::int32_t channels = 0;
    std::int32_t sampleCount = 0;
};

// A block that the media readers build from raw PCM or float data and share read-only.
class AudioBlockBuffer : public AudioBuffer {
public:
    // Reads the raw block's bytes, format tag, bits and channels; an unsupported
    // format gives an empty stereo buffer and a warning.
    explicit AudioBlockBuffer(const Cache::WorkBuffer& raw);
    AudioBlockBuffer(const void* bytes, std::uint32_t size, std::uint32_t formatTag, std::uint32_t bitsPerSample,
                     std::uint32_t channels);
};

}  // namespace Media
