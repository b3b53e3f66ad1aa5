#pragma once

#include "media/resource/NameList.h"
#include "media/resource/PathData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Media {
class ResourceBuffer;
}

namespace Resource {

struct TransitionItem {
    std::wstring name;
    // The growing figure; null for an image entry.
    const PathData* outline = nullptr;
    // The figure's size at progress 1, as a multiple of the frame size.
    float scale = 1.0f;
    std::wstring file;
    // 0 growing figure or image, 1 clock sweep, 2 horizontal edge, 3 vertical edge.
    std::int32_t variant = 0;

    // The mask of progress 0 to 1 in a new texture of the frame format, opaque where revealed;
    // null for a zero size or an image that cannot be loaded.
    std::unique_ptr<Media::ResourceBuffer> createMask(std::uint32_t width, std::uint32_t height, float progress,
                                                      std::int32_t blur, bool keepAspect) const;
};

// The wipe shapes the user picks from: the built-in wipes, then the PNG images of "%Transition%".
class TransitionList {
public:
    void fill(const std::array<PathData, 8>& outlines);

    // The names by index, for the items that choose a wipe; the built-ins from the first use.
    static NameList& getNameList();

    std::vector<TransitionItem> items;
};

}  // namespace Resource
