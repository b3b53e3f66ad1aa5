#pragma once

#include <cstdint>

#include "core/AlignedBuffer.h"

namespace Media {

class AudioBuffer;

// 128 (minimum, maximum) byte pairs per one-second block of a file, drawn by the timeline.
class WaveformBuffer {
public:
    // Zeroed pairs for `blocks` blocks.
    explicit WaveformBuffer(std::int32_t blocks);

    // A null block zeroes its pairs; an index past the buffer changes nothing.
    void setBlock(const AudioBuffer* block, std::int32_t index);

    // Bytes (x + 1) x 128, clamped.
    static std::uint8_t encode(float sample);

    System::AlignedBuffer data;
    std::int32_t pairCount = 0;
};

}  // namespace Media
