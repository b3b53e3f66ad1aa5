#include "media/AudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CacheService.h"
#include "core/Exception.h"
#include "core/Log.h"

namespace Media {

namespace {

// Sample loops are cloned per instruction set and picked by the CPU at load time.
#define QV_SAMPLE_CLONES __attribute__((target_clones("arch=haswell", "default")))

std::uint32_t roundUp(std::uint32_t n, std::uint32_t unit)
{
    return (n + unit - 1) / unit * unit;
}

QV_SAMPLE_CLONES void fusedMix(float* __restrict out, const float* __restrict in, float gain, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        out[i] = std::fma(gain, in[i], out[i]);
    }
}

QV_SAMPLE_CLONES void interleave(float* __restrict out, const float* __restrict a, const float* __restrict b,
                                 std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        out[2 * i] = a[i];
        out[2 * i + 1] = b[i];
    }
}

QV_SAMPLE_CLONES void sum(float* __restrict out, const float* __restrict a, const float* __restrict b,
                          std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        out[i] = a[i] + b[i];
    }
}

QV_SAMPLE_CLONES void toInt16(std::int16_t* __restrict out, const float* __restrict a, const float* __restrict b,
                              std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        // Clamping before rounding gives the same result as saturating after it.
        const float l = std::clamp(a[i] * 32768.0f, -32768.0f, 32767.0f);
        const float r = std::clamp(b[i] * 32768.0f, -32768.0f, 32767.0f);
        out[2 * i] = static_cast<std::int16_t>(std::nearbyint(l));
        out[2 * i + 1] = static_cast<std::int16_t>(std::nearbyint(r));
    }
}

QV_SAMPLE_CLONES void splitFloat(float* __restrict l, float* __restrict r, const float* __restrict in,
                                 std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        l[i] = in[2 * i];
        r[i] = in[2 * i + 1];
    }
}

QV_SAMPLE_CLONES void fromInt16(float* __restrict out, const std::int16_t* __restrict in, std::uint32_t stride,
                                std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(in[stride * i]) * (1.0f / 32768.0f);
    }
}

float from24(const std::uint8_t* p)
{
    const std::uint32_t bits = std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24;
    return static_cast<float>(static_cast<std::int32_t>(bits)) * (1.0f / 2147483648.0f);
}

void allocPlane(System::AlignedBuffer& plane, std::int32_t samples)
{
    const std::uint32_t bytes = static_cast<std::uint32_t>(samples) * 4;
    plane.allocMemory(roundUp(bytes, 32));
    plane.size = bytes;
}

}  // namespace

void AudioBuffer::resize(std::int32_t samples, std::int32_t channels_)
{
    sampleCount = samples;
    channels = channels_;
    allocPlane(left, samples);
    if (channels == 2) {
        allocPlane(right, samples);
    } else {
        right.free();
    }
}

void AudioBuffer::clear()
{
    clearFrom(0);
}

void AudioBuffer::clearFrom(std::uint32_t index)
{
    const std::uint32_t count = static_cast<std::uint32_t>(sampleCount);
    if (index >= count) {
        return;
    }
    std::fill(left.as<float>() + index, left.as<float>() + count, 0.0f);
    if (channels == 2) {
        std::fill(right.as<float>() + index, right.as<float>() + count, 0.0f);
    }
}

std::unique_ptr<AudioBuffer> AudioBuffer::clone() const
{
    auto copy = std::make_unique<AudioBuffer>();
    copy->resize(sampleCount, channels);
    copy->copyFrom(0, *this, 0, static_cast<std::uint32_t>(sampleCount));
    return copy;
}

std::uint32_t AudioBuffer::copyFrom(std::uint32_t destinationIndex, const AudioBuffer& source, std::uint32_t begin,
                                    std::uint32_t end)
{
    if (begin >= end) {
        return destinationIndex;
    }
    const std::uint32_t room = static_cast<std::uint32_t>(sampleCount) - destinationIndex;
    const std::uint32_t n = std::min(room, end - begin);
    std::memmove(getChannelData(0) + destinationIndex, source.getChannelData(0) + begin, std::size_t(n) * 4);
    std::memmove(getChannelData(1) + destinationIndex, source.getChannelData(1) + begin, std::size_t(n) * 4);
    return destinationIndex + n;
}

void AudioBuffer::mix(const AudioBuffer& source, float leftGain, float rightGain)
{
    const std::uint32_t n = static_cast<std::uint32_t>(std::min(sampleCount, source.sampleCount));
    if (n == 0) {
        return;
    }
    fusedMix(getChannelData(0), source.getChannelData(0), leftGain, n);
    fusedMix(getChannelData(1), source.getChannelData(1), rightGain, n);
}

float* AudioBuffer::getChannelData(std::int32_t channel) const
{
    return channel != 0 && channels == 2 ? right.as<float>() : left.as<float>();
}

std::unique_ptr<System::AlignedBuffer> AudioBuffer::toInterleavedStereo() const
{
    auto out = std::make_unique<System::AlignedBuffer>();
    const std::uint32_t n = static_cast<std::uint32_t>(sampleCount);
    out->allocMemory(roundUp(n * 8, 32));
    out->size = n * 8;
    if (n != 0) {
        interleave(out->as<float>(), getChannelData(0), getChannelData(1), n);
    }
    return out;
}

void AudioBuffer::convertTo(RawAudioBuffer& target) const
{
    const bool int16Stereo = target.channels == 2 && target.formatTag == 1 && target.bitsPerSample == 16;
    const bool floatStereo = target.channels == 2 && target.formatTag == 3 && target.bitsPerSample == 32;
    const bool floatMono = target.channels == 1 && target.formatTag == 3 && target.bitsPerSample == 32;
    if (!int16Stereo && !floatStereo && !floatMono) {
        throw System::makeFormattedException("Media::AudioBuffer::convertTo", "audio format not supported.",
                                             L"format = %d, bit = %d, ch = %d", static_cast<int>(target.formatTag),
                                             static_cast<int>(target.bitsPerSample),
                                             static_cast<int>(target.channels));
    }
    const std::uint32_t n = static_cast<std::uint32_t>(sampleCount);
    const std::uint32_t bytes = n * target.blockAlign;
    target.sampleCount = n;
    target.data.allocMemory(roundUp(bytes, 64));
    target.data.size = bytes;
    if (n == 0) {
        return;
    }
    if (int16Stereo) {
        toInt16(target.data.as<std::int16_t>(), getChannelData(0), getChannelData(1), n);
    } else if (floatStereo) {
        interleave(target.data.as<float>(), getChannelData(0), getChannelData(1), n);
    } else {
        // The plain sum: a mono buffer gives twice its sample.
        sum(target.data.as<float>(), getChannelData(0), getChannelData(1), n);
    }
}

AudioBlockBuffer::AudioBlockBuffer(const Cache::WorkBuffer& raw)
    : AudioBlockBuffer(raw.bytes.data, raw.bytes.size, raw.formatTag, raw.bitsPerSample, raw.channels)
{
}

AudioBlockBuffer::AudioBlockBuffer(const void* bytes, std::uint32_t size, std::uint32_t formatTag,
                                   std::uint32_t bitsPerSample, std::uint32_t channelCount)
{
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    if (formatTag == 3 && bitsPerSample == 32 && channelCount == 2) {
        const std::uint32_t n = size / 8;
        resize(static_cast<std::int32_t>(n), 2);
        if (n != 0) {
            splitFloat(left.as<float>(), right.as<float>(), reinterpret_cast<const float*>(in), n);
        }
    } else if (formatTag == 3 && bitsPerSample == 32 && channelCount == 1) {
        const std::uint32_t n = size / 4;
        resize(static_cast<std::int32_t>(n), 1);
        std::memcpy(left.data, in, std::size_t(n) * 4);
    } else if (formatTag == 1 && bitsPerSample == 16 && (channelCount == 1 || channelCount == 2)) {
        const std::uint32_t n = size / (2 * channelCount);
        resize(static_cast<std::int32_t>(n), 2);
        if (n != 0) {
            const auto* samples = reinterpret_cast<const std::int16_t*>(in);
            fromInt16(left.as<float>(), samples, channelCount, n);
            fromInt16(right.as<float>(), samples + (channelCount - 1), channelCount, n);
        }
    } else if (formatTag == 1 && bitsPerSample == 24 && (channelCount == 1 || channelCount == 2)) {
        const std::uint32_t frame = 3 * channelCount;
        const std::uint32_t n = size / frame;
        resize(static_cast<std::int32_t>(n), 2);
        float* l = left.as<float>();
        float* r = right.as<float>();
        for (std::uint32_t i = 0; i < n; ++i) {
            l[i] = from24(in + std::size_t(i) * frame);
            r[i] = from24(in + std::size_t(i) * frame + 3 * (channelCount - 1));
        }
    } else {
        System::Log::warn("Media::AudioBlockBuffer::AudioBlockBuffer",
                          "can not convert audio data. format=%d bit=%d channel=%d", static_cast<int>(formatTag),
                          static_cast<int>(bitsPerSample), static_cast<int>(channelCount));
        resize(0, 2);
    }
}

}  // namespace Media
