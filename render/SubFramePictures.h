#pragma once

#include <cstdint>
#include <memory>

namespace Media {
class ResourceBuffer;
}

namespace Render {

class RenderVideoTargetObject;

// The input pictures that the sub-frame renders of one frame pass on to each other. An effect that
// renders its object's chain again at several times a frame leaves one in the pre-input buffer; the
// sub-frames that show the same decoded source then make its picture once. The input lends its
// picture and the filter that ends the sub-render gives it back, unchanged, for the next one.
// Object thread only.
class SubFramePictures {
public:
    // Everything an input's picture is made from.
    struct Key {
        const void* input = nullptr;
        // Held with the picture, so that no other source comes at its address meanwhile.
        std::shared_ptr<const void> source;
        std::int64_t option = 0;

        bool operator==(const Key&) const = default;
    };

    SubFramePictures();
    virtual ~SubFramePictures();
    SubFramePictures(const SubFramePictures&) = delete;
    SubFramePictures& operator=(const SubFramePictures&) = delete;

    // Those of the context's pre-input buffer; none outside such renders.
    static SubFramePictures* of(const RenderVideoTargetObject& context);

    // The picture given back under the same key, now lent out; none otherwise.
    std::unique_ptr<Media::ResourceBuffer> take(const Key& key);
    // The input made picture under key and lends it out.
    void made(Key key, const Media::ResourceBuffer& picture);
    // The picture last lent out, unchanged, kept for the next take; any other is dropped.
    void giveBack(std::unique_ptr<Media::ResourceBuffer> picture);

    // Pictures taken instead of made again, in this process.
    static std::uint64_t reuseCount();

private:
    Key key_;
    std::unique_ptr<Media::ResourceBuffer> kept_;
    // Only compared, never followed: the picture may be gone.
    const Media::ResourceBuffer* lent_ = nullptr;
};

}  // namespace Render
