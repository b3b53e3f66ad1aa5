#include "render/ImageCache.h"

#include <algorithm>

#include "core/WorkerThread.h"
#include "media/ImageBuffer.h"
#include "render/MediaCacheHooks.h"

namespace Cache {

namespace {

constexpr int kQueueLimit = 16;

std::uint64_t imageBytes(const Media::ImageBuffer& image)
{
    return static_cast<std::uint64_t>(image.pitch) * image.height;
}

std::wstring trackName(const std::wstring& path, std::int32_t track)
{
    const auto& hooks = mediaCacheHooks();
    return hooks.makeTrackName ? hooks.makeTrackName(path, track) : path;
}

std::int32_t fileFrame(const std::wstring& name, double time)
{
    const auto& hooks = mediaCacheHooks();
    return hooks.timeToFrame ? hooks.timeToFrame(name, time) : -1;
}

}  // namespace

ImageCache::ImageCache() : StoredPreLoadCache("ImageCacheSize", 768, kQueueLimit) {}

ImageCache::~ImageCache()
{
    stop();
}

ImageCache::Store::Loader ImageCache::makeFrameLoader(const std::wstring& name, std::int32_t frame)
{
    return [this, name, frame] {
        const auto& hooks = mediaCacheHooks();
        if (auto image = hooks.readVideo ? hooks.readVideo(name, frame) : nullptr) {
            const auto size = imageBytes(*image);
            store_.store({name, frame}, std::move(image), size);
        }
    };
}

std::shared_ptr<Media::ImageBuffer> ImageCache::getImageFile(const std::wstring& path)
{
    return store_.get({path, 0}, makeFrameLoader(path, 0));
}

void ImageCache::preLoadImageFile(const std::wstring& path)
{
    store_.preLoad({path, 0}, makeFrameLoader(path, 0));
}

std::int32_t ImageCache::sceneFrame(const std::wstring& name, double time)
{
    const auto& hooks = mediaCacheHooks();
    SceneMediaInfo info;
    if (!hooks.findScene || !hooks.findScene(name, info) || info.scale == 0) {
        return -1;
    }
    const auto frame = static_cast<std::int64_t>(info.rate * time / info.scale + 1e-9);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(frame, 0, std::max(info.lastFrame, 0)));
}

std::shared_ptr<Media::ImageBuffer> ImageCache::getMovieFrame(const std::wstring& path, std::int32_t track,
                                                              double time)
{
    const auto name = trackName(path, track);
    if (isSceneName(name)) {
        const auto frame = sceneFrame(name, time);
        // Neither reserves (nobody would produce the frame) nor waits: the render thread makes
        // scene frames in its preparation of the object, before the object's drawing asks,
        // so a frame still in the making is one this drawing's own render waits for.
        return frame < 0 ? nullptr : store_.find({name, frame});
    }
    const auto frame = fileFrame(name, time);
    if (frame < 0) {
        return {};
    }
    return store_.get({name, frame}, makeFrameLoader(name, frame));
}

void ImageCache::preLoadMovieFrame(const std::wstring& path, std::int32_t track, double time)
{
    const auto name = trackName(path, track);
    if (!isSceneName(name)) {
        const auto frame = fileFrame(name, time);
        if (frame < 0) {
            return;
        }
        store_.preLoad({name, frame}, makeFrameLoader(name, frame));
        return;
    }
    const auto frame = sceneFrame(name, time);
    if (frame < 0) {
        return;
    }
    const ImageCacheKey key{name, frame};
    std::shared_ptr<Media::ImageBuffer> value;
    if (!store_.reserve(key, value)) {
        return;
    }
    // The reservation ends here whatever the sub-render does.
    std::shared_ptr<Media::ImageBuffer> image;
    try {
        const auto& hooks = mediaCacheHooks();
        if (hooks.renderSceneFrame) {
            image = hooks.renderSceneFrame(name, frame);
        }
    } catch (...) {
        store_.release(key);
        throw;
    }
    if (image) {
        const auto size = imageBytes(*image);
        store_.store(key, std::move(image), size);
    } else {
        store_.release(key);
    }
}

void ImageCache::removeSceneEntries()
{
    store_.removeIf([](const ImageCacheKey& key) { return isSceneName(key.name); });
}

}  // namespace Cache
