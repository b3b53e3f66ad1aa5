/*
 * Reduces audio blocks to 128 byte pairs each, the lowest and highest sample of every slice over
 * both channels. The constructor fixes the number of blocks, and `setBlock` then fills them in any
 * order.
 */
#include "media/WaveformBuffer.h"

#include <algorithm>
#include <cstring>

#include "media/AudioBuffer.h"

namespace Media {

namespace {
constexpr std::int32_t kPairsPerBlock = 128;
}

WaveformBuffer::WaveformBuffer(std::int32_t blocks)
{
    pairCount = std::max(blocks, 0) * kPairsPerBlock;
    data.allocMemory(static_cast<std::uint32_t>(pairCount) * 2);
    if (pairCount > 0) {
        std::memset(data.data, 0, static_cast<std::size_t>(pairCount) * 2);
    }
}

std::uint8_t WaveformBuffer::encode(float sample)
{
    // -1 becomes 0, 0 becomes 128, and 1 becomes 256, which the clamp lowers to 255.
    const float value = (sample + 1.0f) * 128.0f;
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

void WaveformBuffer::setBlock(const AudioBuffer* block, std::int32_t index)
{
    if (index < 0 || static_cast<std::int64_t>(index + 1) * kPairsPerBlock > pairCount) {
        return;
    }
    std::uint8_t* pairs = data.data + static_cast<std::size_t>(index) * kPairsPerBlock * 2;
    if (!block) {
        // Zero pairs differ from silence, which encodes as (128, 128).
        std::memset(pairs, 0, kPairsPerBlock * 2);
        return;
    }
    const auto n = static_cast<std::uint32_t>(std::max(block->sampleCount, 0));
    const float* left = block->getChannelData(0);
    const float* right = block->getChannelData(1);
    std::uint32_t begin = 0;
    for (std::uint32_t s = 1; s <= kPairsPerBlock; ++s) {
        // Slice ends are computed from the total, so rounding never loses samples: 300 samples end
        // at 2, 4, 7 and finally 300. Below 128 samples some slices are empty and give (128, 128).
        const auto end = static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) * s / kPairsPerBlock);
        float low = 0.0f;
        float high = 0.0f;
        for (std::uint32_t k = begin; k < end; ++k) {
            low = std::min({low, left[k], right[k]});
            high = std::max({high, left[k], right[k]});
        }
        pairs[(s - 1) * 2] = encode(low);
        pairs[(s - 1) * 2 + 1] = encode(high);
        begin = end;
    }
}

}  // namespace Media
