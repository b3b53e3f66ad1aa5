#pragma once

#include "media/ComResource.h"
#include "platform/draw/Bitmap.h"

#include <array>
#include <cstddef>

namespace Resource {

// A window's small pictures (32 x 32, compiled into the program), each loaded on its first
// use and kept. Drawing-layer bitmaps serve every target, so the set names none.
class StyleImageSet {
public:
    static constexpr std::size_t kCount = 24;
    // The picture's resource id at each index.
    static const std::array<int, kCount>& resourceIds();

    // Only sets the generators; nothing is loaded yet.
    StyleImageSet();
    StyleImageSet(const StyleImageSet&) = delete;
    StyleImageSet& operator=(const StyleImageSet&) = delete;

    std::array<Media::ComResource<Platform::Draw::Bitmap>, kCount> bitmaps;
};

}  // namespace Resource
