/*
 * Turns the samples of two channels into spectra, working through them in blocks of 2048. Both
 * getSpectrum and getFourier fill a block, transform it in place and use the lower 1024 bins,
 * because for real input the upper half mirrors them. getSpectrum then sums power into 512 bands,
 * keeps the peak of each band over blocks and channels, and resamples the peaks to the requested
 * count. getFourier adds the channels first and returns scaled bin magnitudes.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "media/AudioBuffer.h"
#include "media/AudioSpectrum.h"

namespace Media {

namespace {

constexpr int kSize = 2048;
constexpr int kBins = 1024;
constexpr int kBands = 512;

// Reads past the end wrap to the beginning: with 3000 samples, the block at 2048 takes indices
// 2048 to 2999, then 0 to 1095. count must be above zero because it is the divisor.
void fillWindow(std::vector<float>& re, const float* samples, std::int64_t count, std::int64_t start)
{
    for (int k = 0; k < kSize; ++k) {
        re[static_cast<std::size_t>(k)] = samples[(start + k) % count];
    }
}

std::vector<float> bandEdges()
{
    std::vector<float> edges(kBands + 1);
    edges[0] = 2.0f;
    // The geometric part climbs from 2 to 2 * 384 = 768 and the ninth power adds up to 256, so the
    // last edge lands at about 1024, the bin count. Halfway, the ninth power adds just 0.5, which
    // leaves the low bands narrow.
    const float ratio = std::pow(384.0f, 1.0f / kBands);
    float geometric = 2.0f;
    for (int i = 1; i <= kBands; ++i) {
        geometric *= ratio;
        edges[static_cast<std::size_t>(i)] =
            256.0f * std::pow(static_cast<float>(i) / kBands, 9.0f) + geometric;
    }
    return edges;
}

float bandSum(const std::vector<float>& power, float lo, float hi)
{
    // The top edge lies at the bin count itself, so the index is held to the last bin.
    const auto at = [&](float x) { return power[std::min<std::size_t>(static_cast<std::size_t>(x), kBins - 1)]; };
    if (hi - lo < 1.0f) {
        // A band narrower than one bin interpolates between two bins and scales by its width: 2.25
        // to 2.5 gives (0.75 * power[2] + 0.25 * power[3]) * 0.25.
        const float k = std::trunc(lo);
        const std::size_t next = std::min<std::size_t>(static_cast<std::size_t>(k) + 1, kBins - 1);
        return ((k + 1.0f - lo) * at(lo) + (lo - k) * power[next]) * (hi - lo);
    }
    float sum = 0.0f;
    // Wider bands add a partial first bin, whole bins and a partial last one: 10.5 to 12.25 gives
    // 0.5 * power[10] + power[11] + 0.25 * power[12].
    if (lo != std::trunc(lo)) {
        sum += (std::trunc(lo) + 1.0f - lo) * at(lo);
        lo = std::floor(lo) + 1.0f;
    }
    for (float whole = std::trunc(hi) - std::trunc(lo); whole > 0.0f; whole -= 1.0f) {
        sum += at(lo);
        lo += 1.0f;
    }
    if (hi > lo) {
        sum += (hi - lo) * at(lo);
    }
    return sum;
}

// Weights renormalised where taps fall outside.
std::vector<float> smooth(const std::vector<float>& input, int half, const std::vector<float>& weights)
{
    const int size = static_cast<int>(input.size());
    std::vector<float> output(input.size());
    for (int i = 0; i < size; ++i) {
        float sum = 0.0f;
        float total = 0.0f;
        for (int o = -half; o <= half; ++o) {
            if (i + o >= 0 && i + o < size) {
                const float w = weights[static_cast<std::size_t>(o + half)];
                sum += w * input[static_cast<std::size_t>(i + o)];
                total += w;
            }
        }
        output[static_cast<std::size_t>(i)] = total > 0.0f ? sum / total : 0.0f;
    }
    return output;
}

}  // namespace

void fft(std::vector<float>& re, std::vector<float>& im)
{
    std::fill(im.begin(), im.end(), 0.0f);
    // j counts with its bits reversed, the carry moving down from the top: i = 1, 2, 3 gives j =
    // 1024, 512, 1536. Testing i < j swaps each pair once, since a second swap would undo the
    // first. im is all zero here and needs no reordering.
    for (int i = 1, j = 0; i < kSize; ++i) {
        int bit = kSize >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(re[static_cast<std::size_t>(i)], re[static_cast<std::size_t>(j)]);
        }
    }
    for (int half = 1; half < kSize; half <<= 1) {
        const float step = 3.14159265f / static_cast<float>(half);
        for (int k = 0; k < half; ++k) {
            const float c = std::cos(step * static_cast<float>(k));
            const float s = std::sin(step * static_cast<float>(k));
            for (int start = 0; start < kSize; start += 2 * half) {
                const auto p = static_cast<std::size_t>(start + k);
                const auto q = p + static_cast<std::size_t>(half);
                const float qr = re[q] * c - im[q] * s;
                const float qi = re[q] * s + im[q] * c;
                // The q half is written first because both results need the old value at p.
                re[q] = re[p] - qr;
                im[q] = im[p] - qi;
                re[p] += qr;
                im[p] += qi;
            }
        }
    }
}

std::vector<float> AudioBuffer::getSpectrum(std::int32_t bands) const
{
    const int b = std::clamp(bands, 0, kBins);
    std::vector<float> peak(kBands, 0.0f);
    if (sampleCount > 0) {
        std::vector<float> re(kSize);
        std::vector<float> im(kSize);
        std::vector<float> power(kBins);
        const std::vector<float> edges = bandEdges();
        for (std::int64_t w = 0; w < sampleCount; w += kSize) {
            for (int channel = 0; channel < 2; ++channel) {
                fillWindow(re, getChannelData(channel), sampleCount, w);
                fft(re, im);
                for (std::size_t k = 0; k < kBins; ++k) {
                    power[k] = re[k] * re[k] + im[k] * im[k];
                }
                // Dips are judged against an untouched copy, so a raised bin cannot affect its
                // neighbour. Powers 9, 1, 4 become 9, 4, 4.
                const std::vector<float> before = power;
                for (std::size_t k = 1; k <= 510; ++k) {
                    const float low = std::min(before[k - 1], before[k + 1]);
                    if (low > before[k]) {
                        power[k] = low;
                    }
                }
                for (std::size_t i = 0; i < kBands; ++i) {
                    const float d = bandSum(power, edges[i], edges[i + 1]);
                    // The offset silences weak bands: a root of 2 gives 32, and anything up to 4/3
                    // gives 0.
                    const float v = std::clamp(std::sqrt(d) * 48.0f - 64.0f, 0.0f, 32767.0f);
                    peak[i] = std::max(peak[i], v);
                }
            }
        }
    }
    // An end band has one neighbour, so it becomes (512 * own + 256 * neighbour) / 768.
    const std::vector<float> s = smooth(peak, 1, {256.0f, 512.0f, 256.0f});
    std::vector<float> r(static_cast<std::size_t>(b), 0.0f);
    if (b <= kBands) {
        for (int j = 0; j < kBands; ++j) {
            // Rounds to the nearest output, which keeps the largest band that falls on it. With b
            // = 4, bands 64 to 191 go to output 1, while bands from 448 up round to 4 and are
            // dropped.
            const int index = (j * b + 256) / kBands;
            if (index < b) {
                r[static_cast<std::size_t>(index)] = std::max(r[static_cast<std::size_t>(index)], s[static_cast<std::size_t>(j)]);
            }
        }
    } else {
        for (int j = 0; j < b; ++j) {
            // With more outputs than bands, values are interpolated: for b = 1024, output 3 sits
            // at 1.5 and averages bands 1 and 2. Past the last band the neighbour counts as zero.
            const float x = static_cast<float>(j) * kBands / static_cast<float>(b);
            const auto k = static_cast<std::size_t>(x);
            const float next = k + 1 < kBands ? s[k + 1] : 0.0f;
            r[static_cast<std::size_t>(j)] = (static_cast<float>(k) + 1.0f - x) * s[k] + (x - static_cast<float>(k)) * next;
        }
    }
    if (b < 16) {
        return r;
    }
    if (b < 128) {
        return smooth(r, 1, {2.0f * b, 512.0f, 2.0f * b});
    }
    // The triangular kernel widens with the output count: b = 128 gives weights 1, 2, 1, and b =
    // 1024 gives 17 taps peaking at 9.
    const int h = 2 * b / 256;
    std::vector<float> weights;
    for (int o = -h; o <= h; ++o) {
        weights.push_back(static_cast<float>(h + 1 - std::abs(o)));
    }
    return smooth(r, h, weights);
}

std::vector<float> AudioBuffer::getFourier() const
{
    std::vector<float> result(kBins, 0.0f);
    if (sampleCount <= 0) {
        return result;
    }
    std::vector<float> mono(static_cast<std::size_t>(sampleCount));
    const float* first = getChannelData(0);
    const float* second = getChannelData(1);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        // The channels are added, not averaged, so equal channels double the magnitude before
        // clamping.
        mono[i] = first[i] + second[i];
    }
    std::vector<float> re(kSize);
    std::vector<float> im(kSize);
    for (std::int64_t w = 0; w < sampleCount; w += kSize) {
        fillWindow(re, mono.data(), sampleCount, w);
        fft(re, im);
        for (std::size_t k = 0; k < kBins; ++k) {
            result[k] = std::clamp(std::sqrt(re[k] * re[k] + im[k] * im[k]) * 48.0f, 0.0f, 32767.0f);
        }
    }
    return result;
}

}  // namespace Media
