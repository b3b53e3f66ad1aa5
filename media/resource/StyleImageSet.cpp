/*
 * Pairs each of a window's picture slots with a resource id from a fixed table, so a slot loads
 * its bitmap from the program's resources when its generator runs.
 */
#include "media/resource/StyleImageSet.h"

#include "media/ImageService.h"

namespace Resource {

namespace {

const std::array<int, StyleImageSet::kCount> kResourceIds = {
    136, 138, 137, 133, 134, 141, 142, 149, 144, 145, 147, 148,
    152, 153, 150, 151, 154, 155, 156, 157, 159, 160, 162, 163,
};

}  // namespace

const std::array<int, StyleImageSet::kCount>& StyleImageSet::resourceIds()
{
    return kResourceIds;
}

StyleImageSet::StyleImageSet()
{
    for (std::size_t i = 0; i < kCount; ++i) {
        // The id is copied into the generator, which outlives the loop.
        const int id = kResourceIds[i];
        bitmaps[i].generator = [id](std::shared_ptr<Platform::Draw::Bitmap>* slot) {
            *slot = Media::ImageService::loadFromResource(id);
        };
    }
}

}  // namespace Resource
