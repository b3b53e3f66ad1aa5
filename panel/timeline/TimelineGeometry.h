#pragma once

#include <cstdint>

namespace Component::Timeline {

// The timeline's one rule of positions, shared by the header, the strip and the ruler. The zoom
// is in 1/10000 pixel per frame; products are taken in 64 bits so that far frames cannot wrap.
inline std::int32_t frameToX(std::int64_t frame, std::int32_t firstFrame, std::int32_t zoom)
{
    return std::int32_t(((frame - firstFrame) * zoom + 5000) / 10000);
}

inline std::int32_t xToFrame(std::int64_t x, std::int32_t firstFrame, std::int32_t zoom)
{
    return std::int32_t(x * 10000 / zoom + firstFrame);
}

inline std::int32_t yToLayer(std::int32_t y, std::int32_t firstLayer, std::int32_t layerHeight)
{
    return y / layerHeight + firstLayer;
}

// The most layer rows the timeline scrolls over: the model's layer table ends at 9999.
inline constexpr std::int32_t kMaxLayerRows = 10000;

}  // namespace Component::Timeline
