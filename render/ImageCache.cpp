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

ImageCache::Store::Loader ImageCache::makeMovieFrameLoader(const std::wstring& name, std::int32_t frame)
{
    auto load = makeFrameLoader(name, frame);
    return [this, name, frame, load = std::move(load)] {
        // Before the store, so that a reader woken by it marks its use; again after it, so that
        // a pass meanwhile cannot leave the stored frame untracked.
        adoptForOutput({name, frame}, true);
        load();
        adoptForOutput({name, frame}, false);
    };
}

std::shared_ptr<Media::ImageBuffer> ImageCache::getImageFile(const std::wstring& path)
{
    auto image = store_.get({path, 0}, makeFrameLoader(path, 0));
    // Frame 0 of a movie the output loaded may serve as a still picture too.
    touchForOutput({path, 0});
    return image;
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
        if (frame < 0) {
            return nullptr;
        }
        auto image = store_.find({name, frame});
        touchForOutput({name, frame});
        return image;
    }
    const auto frame = fileFrame(name, time);
    if (frame < 0) {
        return {};
    }
    auto image = store_.get({name, frame}, makeMovieFrameLoader(name, frame));
    touchForOutput({name, frame});
    return image;
}

void ImageCache::preLoadMovieFrame(const std::wstring& path, std::int32_t track, double time)
{
    const auto name = trackName(path, track);
    if (!isSceneName(name)) {
        const auto frame = fileFrame(name, time);
        if (frame < 0) {
            return;
        }
        store_.preLoad({name, frame}, makeMovieFrameLoader(name, frame));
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
        adoptForOutput(key, true);
    } else {
        store_.release(key);
    }
}

void ImageCache::removeSceneEntries()
{
    store_.removeIf([](const ImageCacheKey& key) { return isSceneName(key.name); });
}

void ImageCache::beginOutput()
{
    std::lock_guard lock(outputMutex_);
    outputRunning_ = true;
    outputFrame_ = 0;
    outputKeys_.clear();
}

void ImageCache::passOutputFrame()
{
    dropOutputFrames(false);
}

void ImageCache::endOutput()
{
    dropOutputFrames(true);
}

void ImageCache::adoptForOutput(const ImageCacheKey& key, bool mark)
{
    std::lock_guard lock(outputMutex_);
    if (!outputRunning_) {
        return;
    }
    if (mark) {
        outputKeys_.insert_or_assign(key, outputFrame_);
    } else {
        outputKeys_.try_emplace(key, outputFrame_);
    }
}

void ImageCache::touchForOutput(const ImageCacheKey& key)
{
    std::lock_guard lock(outputMutex_);
    if (!outputRunning_) {
        return;
    }
    if (const auto it = outputKeys_.find(key); it != outputKeys_.end()) {
        it->second = outputFrame_;
    }
}

void ImageCache::dropOutputFrames(bool all)
{
    std::unordered_map<ImageCacheKey, std::int64_t, MediaCacheKeyHash> dropped;
    {
        std::lock_guard lock(outputMutex_);
        if (!outputRunning_) {
            return;
        }
        // What the frame just done loaded or used stays for the next one, which
        // may use it again or had it loaded ahead.
        for (auto it = outputKeys_.begin(); it != outputKeys_.end();) {
            if (all || it->second < outputFrame_) {
                dropped.insert(outputKeys_.extract(it++));
            } else {
                ++it;
            }
        }
        ++outputFrame_;
        outputRunning_ = !all;
    }
    if (!dropped.empty()) {
        store_.removeIf([&dropped](const ImageCacheKey& key) { return dropped.contains(key); });
    }
}

}  // namespace Cache
