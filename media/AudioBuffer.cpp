/*
 * Holds float audio as separate channel planes and sizes, copies, mixes and converts it. Raw bytes
 * enter through the AudioBlockBuffer constructors, which call resize and then split the samples
 * into the planes; they leave interleaved through convertTo or toInterleavedStereo. The arithmetic
 * sits in file-local helpers, several of which run an eight-lane loop first and a plain loop for
 * the rest. getChannelData lets two-channel operations read a mono buffer as two equal channels.
 * Allocation sizes pass through roundUp, which throws when 32 bits cannot hold them.
 */
#include "media/AudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "core/CacheService.h"
#include "core/Exception.h"
#include "core/Log.h"

namespace Media {

namespace {

constexpr std::uint32_t kErrorOutOfMemory = 14;

// Byte counts are figured in 64 bits and rounded up to `unit`; a count that the
// 32-bit buffer cannot hold fails as an allocation does.
std::uint32_t roundUp(std::uint64_t n, std::uint32_t unit, const char* place)
{
    // The integer division drops the remainder: 100 with a unit of 32 gives 131 / 32 * 32 = 128,
    // and 0 stays 0. The limit is tested after rounding, since 0xFFFFFFF0 fits in 32 bits but
    // rounds up past them.
    const std::uint64_t rounded = (n + unit - 1) / unit * unit;
    if (rounded > 0xFFFFFFFFu) {
        throw System::makeWin32Exception(place, kErrorOutOfMemory);
    }
    return static_cast<std::uint32_t>(rounded);
}

// Vector loops of eight samples run only where the processor has AVX2 and FMA;
// the plain loops finish each run and serve other processors.
bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return available;
}

// Allows AVX2 and FMA instructions in the marked functions alone, so these may be called only
// after hasAvx2 returns true.
#define QV_AVX2 __attribute__((target("avx2,fma")))

// Returns how many samples it did, n rounded down to a multiple of eight, and the caller goes on
// from there: 16 for n = 20. The other Avx2 helpers keep the same contract.
QV_AVX2 std::uint32_t fusedMixAvx2(float* out, const float* in, float gain, std::uint32_t n)
{
    const __m256 g = _mm256_set1_ps(gain);
    std::uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 sum = _mm256_fmadd_ps(g, _mm256_loadu_ps(in + i), _mm256_loadu_ps(out + i));
        _mm256_storeu_ps(out + i, sum);
    }
    return i;
}

QV_AVX2 std::uint32_t interleaveAvx2(float* out, const float* a, const float* b, std::uint32_t n)
{
    std::uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 l = _mm256_loadu_ps(a + i);
        const __m256 r = _mm256_loadu_ps(b + i);
        // Unpacking works within each 128-bit half: lo is l0 r0 l1 r1 | l4 r4 l5 r5 and hi is l2
        // r2 l3 r3 | l6 r6 l7 r7. The permutes join the two lower halves, then the two upper ones,
        // to restore time order.
        const __m256 lo = _mm256_unpacklo_ps(l, r);
        const __m256 hi = _mm256_unpackhi_ps(l, r);
        _mm256_storeu_ps(out + 2 * i, _mm256_permute2f128_ps(lo, hi, 0x20));
        _mm256_storeu_ps(out + 2 * i + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
    }
    return i;
}

QV_AVX2 std::uint32_t toInt16Avx2(std::int16_t* out, const float* a, const float* b, std::uint32_t n)
{
    const __m256 scale = _mm256_set1_ps(32768.0f);
    // The positive side stops one short of the scale: a sample of 1.0 scales to 32768 and is cut
    // to 32767, while -1.0 gives exactly -32768.
    const __m256 top = _mm256_set1_ps(32767.0f);
    const __m256 bottom = _mm256_set1_ps(-32768.0f);
    std::uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // The conversion rounds to nearest, ties to even, in the default rounding mode.
        const __m256 l = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_loadu_ps(a + i), scale), bottom), top);
        const __m256 r = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_loadu_ps(b + i), scale), bottom), top);
        const __m256i li = _mm256_cvtps_epi32(l);
        const __m256i ri = _mm256_cvtps_epi32(r);
        // Pairs (l, r) as 32-bit lanes, then packed to 16 bits.
        const __m256i lo = _mm256_unpacklo_epi32(li, ri);
        const __m256i hi = _mm256_unpackhi_epi32(li, ri);
        // Packing works per 128-bit half just as the unpacks do, so l0 r0 l1 r1 and l2 r2 l3 r3
        // meet in the lower half in frame order and no permute is needed.
        const __m256i packed = _mm256_packs_epi32(lo, hi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), packed);
    }
    return i;
}

QV_AVX2 std::uint32_t sumAvx2(float* out, const float* a, const float* b, std::uint32_t n)
{
    std::uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        _mm256_storeu_ps(out + i, _mm256_add_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i)));
    }
    return i;
}

QV_AVX2 std::uint32_t splitFloatAvx2(float* l, float* r, const float* in, std::uint32_t n)
{
    std::uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 x = _mm256_loadu_ps(in + 2 * i);
        const __m256 y = _mm256_loadu_ps(in + 2 * i + 8);
        // Per 128-bit half, 0x88 takes elements 0 and 2 of x, then of y, and 0xDD takes 1 and 3.
        // That leaves even as l0 l1 l4 l5 | l2 l3 l6 l7, so the stores below swap the middle
        // 64-bit pairs with 0xD8.
        const __m256 even = _mm256_shuffle_ps(x, y, 0x88);
        const __m256 odd = _mm256_shuffle_ps(x, y, 0xDD);
        _mm256_storeu_ps(l + i, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(even), 0xD8)));
        _mm256_storeu_ps(r + i, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(odd), 0xD8)));
    }
    return i;
}

QV_AVX2 std::uint32_t splitInt16Avx2(float* l, float* r, const std::int16_t* in, std::uint32_t n)
{
    const __m256 scale = _mm256_set1_ps(1.0f / 32768.0f);
    std::uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i frames = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
        // Each 32-bit lane is one frame with the left sample in its low half. Shifting it up and
        // arithmetically back extends its sign; the right sample needs only the shift down.
        const __m256i left = _mm256_srai_epi32(_mm256_slli_epi32(frames, 16), 16);
        const __m256i right = _mm256_srai_epi32(frames, 16);
        _mm256_storeu_ps(l + i, _mm256_mul_ps(_mm256_cvtepi32_ps(left), scale));
        _mm256_storeu_ps(r + i, _mm256_mul_ps(_mm256_cvtepi32_ps(right), scale));
    }
    return i;
}

void fusedMix(float* __restrict out, const float* __restrict in, float gain, std::uint32_t n)
{
    // Without AVX2 the plain loop starts at 0. std::fma rounds once, as the vector instruction
    // does, so a sample's result does not depend on which loop handles it.
    std::uint32_t i = hasAvx2() ? fusedMixAvx2(out, in, gain, n) : 0;
    for (; i < n; ++i) {
        out[i] = std::fma(gain, in[i], out[i]);
    }
}

void interleave(float* __restrict out, const float* __restrict a, const float* __restrict b, std::uint32_t n)
{
    std::uint32_t i = hasAvx2() ? interleaveAvx2(out, a, b, n) : 0;
    for (; i < n; ++i) {
        out[2 * i] = a[i];
        out[2 * i + 1] = b[i];
    }
}

void sum(float* __restrict out, const float* __restrict a, const float* __restrict b, std::uint32_t n)
{
    std::uint32_t i = hasAvx2() ? sumAvx2(out, a, b, n) : 0;
    for (; i < n; ++i) {
        out[i] = a[i] + b[i];
    }
}

void toInt16(std::int16_t* __restrict out, const float* __restrict a, const float* __restrict b, std::uint32_t n)
{
    std::uint32_t i = hasAvx2() ? toInt16Avx2(out, a, b, n) : 0;
    for (; i < n; ++i) {
        // Clamping before rounding gives the same result as saturating after it.
        const float l = std::clamp(a[i] * 32768.0f, -32768.0f, 32767.0f);
        const float r = std::clamp(b[i] * 32768.0f, -32768.0f, 32767.0f);
        out[2 * i] = static_cast<std::int16_t>(std::nearbyint(l));
        out[2 * i + 1] = static_cast<std::int16_t>(std::nearbyint(r));
    }
}

void splitFloat(float* __restrict l, float* __restrict r, const float* __restrict in, std::uint32_t n)
{
    std::uint32_t i = hasAvx2() ? splitFloatAvx2(l, r, in, n) : 0;
    for (; i < n; ++i) {
        l[i] = in[2 * i];
        r[i] = in[2 * i + 1];
    }
}

void fromInt16(float* __restrict out, const std::int16_t* __restrict in, std::uint32_t stride, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(in[stride * i]) * (1.0f / 32768.0f);
    }
}

void splitInt16(float* __restrict l, float* __restrict r, const std::int16_t* __restrict in, std::uint32_t n)
{
    std::uint32_t i = hasAvx2() ? splitInt16Avx2(l, r, in, n) : 0;
    for (; i < n; ++i) {
        l[i] = static_cast<float>(in[2 * i]) * (1.0f / 32768.0f);
        r[i] = static_cast<float>(in[2 * i + 1]) * (1.0f / 32768.0f);
    }
}

float from24(const std::uint8_t* p)
{
    // The three little-endian bytes fill the top of the word, so the sample's sign bit becomes the
    // word's. Bytes 00 00 80 make 0x80000000, which is -2147483648 and scales to -1.0.
    const std::uint32_t bits = std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24;
    return static_cast<float>(static_cast<std::int32_t>(bits)) * (1.0f / 2147483648.0f);
}

std::uint64_t planeBytes(std::int32_t samples)
{
    // A negative count turns into a huge unsigned one: -1 becomes 4294967295 samples, whose byte
    // count roundUp refuses.
    const std::uint64_t bytes = std::uint64_t(static_cast<std::uint32_t>(samples)) * 4;
    // Called for its throw alone; the unrounded count is returned because plane.size records the
    // bytes in use, not the padding.
    roundUp(bytes, 32, "Media::AudioBuffer::resize");
    return bytes;
}

// `kept` samples of the plane hold data; the rest, up to the padded end that the 8-lane
// loops read, is zeroed. A plane that moves keeps nothing.
void allocPlane(System::AlignedBuffer& plane, std::int32_t samples, std::uint32_t kept)
{
    const std::uint64_t bytes = planeBytes(samples);
    const std::uint32_t padded = roundUp(bytes, 32, "Media::AudioBuffer::resize");
    // Must be worked out before allocMemory, which can change the capacity it compares.
    const bool moves = plane.capacity < padded;
    plane.allocMemory(padded);
    plane.size = static_cast<std::uint32_t>(bytes);
    // First byte to zero. Growing from 10 to 13 samples in place gives bytes = 52, padded = 64 and
    // from = 40. Shrinking from 10 to 5 gives from = 20 and padded = 32, which clears old samples
    // out of the padding.
    const auto from = static_cast<std::uint32_t>(moves ? 0 : std::min<std::uint64_t>(std::uint64_t(kept) * 4, bytes));
    if (from < padded) {
        std::memset(plane.data + from, 0, padded - from);
    }
}

}  // namespace

void AudioBuffer::resize(std::int32_t samples, std::int32_t channels_)
{
    // A count no plane can hold is refused before the counts change.
    planeBytes(samples);
    // The old length and channel count are read before they are overwritten. Going from mono to
    // stereo passes 0 kept samples for the right plane, so it starts silent rather than as a copy
    // of the left.
    const auto kept = static_cast<std::uint32_t>(std::max(sampleCount, 0));
    const bool hadRight = channels == 2;
    sampleCount = samples;
    channels = channels_;
    allocPlane(left, samples, kept);
    if (channels == 2) {
        allocPlane(right, samples, hadRight ? kept : 0);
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
    // The difference is unsigned, so destinationIndex must not exceed sampleCount; end must lie
    // within the source, as only the destination's length cuts n. With 100 samples, index 90 and a
    // range of 30, 10 are copied and 100 is returned.
    const std::uint32_t room = static_cast<std::uint32_t>(sampleCount) - destinationIndex;
    const std::uint32_t n = std::min(room, end - begin);
    std::memmove(getChannelData(0) + destinationIndex, source.getChannelData(0) + begin, std::size_t(n) * 4);
    // In a mono destination this writes the left plane again, so a stereo source leaves its right
    // channel there.
    std::memmove(getChannelData(1) + destinationIndex, source.getChannelData(1) + begin, std::size_t(n) * 4);
    return destinationIndex + n;
}

void AudioBuffer::mix(const AudioBuffer& source, float leftGain, float rightGain)
{
    const std::uint32_t n = static_cast<std::uint32_t>(std::min(sampleCount, source.sampleCount));
    if (n == 0) {
        return;
    }
    // In a mono target both calls add to the same plane: a mono source at gains 1 and 1 is added
    // twice. Samples past the shorter buffer's end keep their value.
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
    const std::uint64_t bytes = std::uint64_t(n) * 8;
    out->allocMemory(roundUp(bytes, 32, "Media::AudioBuffer::toInterleavedStereo"));
    out->size = static_cast<std::uint32_t>(bytes);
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
    // The caller's blockAlign sizes the buffer and must match the format, because the converters
    // write a fixed amount per frame: 4 bytes for 16-bit stereo, 8 for float stereo, 4 for float
    // mono.
    const std::uint64_t bytes = std::uint64_t(n) * target.blockAlign;
    const std::uint32_t rounded = roundUp(bytes, 64, "Media::AudioBuffer::convertTo");
    target.sampleCount = n;
    target.data.allocMemory(rounded);
    target.data.size = static_cast<std::uint32_t>(bytes);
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

// Each branch divides size by its frame size, which drops a trailing partial frame: 10 bytes of
// mono float give 2 samples. Mono float stays mono, while the integer formats become stereo.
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
            if (channelCount == 2) {
                splitInt16(left.as<float>(), right.as<float>(), samples, n);
            } else {
                fromInt16(left.as<float>(), samples, 1, n);
                // Mono integers fill both planes, so the result is true stereo and a later change
                // to one channel leaves the other alone.
                std::memcpy(right.data, left.data, std::size_t(n) * 4);
            }
        }
    } else if (formatTag == 1 && bitsPerSample == 24 && (channelCount == 1 || channelCount == 2)) {
        const std::uint32_t frame = 3 * channelCount;
        const std::uint32_t n = size / frame;
        resize(static_cast<std::int32_t>(n), 2);
        float* l = left.as<float>();
        float* r = right.as<float>();
        for (std::uint32_t i = 0; i < n; ++i) {
            l[i] = from24(in + std::size_t(i) * frame);
            // The extra offset is 3 bytes for stereo and 0 for mono, where both planes read the
            // same sample.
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
