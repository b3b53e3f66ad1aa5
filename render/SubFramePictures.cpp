#include "render/SubFramePictures.h"

#include <atomic>
#include <utility>

#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Render {

namespace {

std::atomic<std::uint64_t> reuses{0};

}  // namespace

SubFramePictures::SubFramePictures() = default;

SubFramePictures::~SubFramePictures() = default;

SubFramePictures* SubFramePictures::of(const RenderVideoTargetObject& context)
{
    return dynamic_cast<SubFramePictures*>(context.preInputBuffer.get());
}

std::unique_ptr<Media::ResourceBuffer> SubFramePictures::take(const Key& key)
{
    // Whatever was lent before went its way: only what is handed out now may come back.
    lent_ = nullptr;
    if (!kept_ || !(key_ == key)) {
        // Sub-frames come in time order: a source once passed does not come back.
        kept_.reset();
        key_ = Key{};
        return nullptr;
    }
    lent_ = kept_.get();
    reuses.fetch_add(1, std::memory_order_relaxed);
    return std::move(kept_);
}

void SubFramePictures::made(Key key, const Media::ResourceBuffer& picture)
{
    kept_.reset();
    key_ = std::move(key);
    lent_ = &picture;
}

void SubFramePictures::giveBack(std::unique_ptr<Media::ResourceBuffer> picture)
{
    if (picture && picture.get() == lent_ && key_.source) {
        kept_ = std::move(picture);
    }
    lent_ = nullptr;
}

std::uint64_t SubFramePictures::reuseCount()
{
    return reuses.load(std::memory_order_relaxed);
}

}  // namespace Render
