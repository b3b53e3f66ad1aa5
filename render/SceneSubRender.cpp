/*
 * Parses scene ids from media names and turns the workers' callback requests into blocking calls.
 * Each wait shares a promise with its callback and then drops its own reference, so a callback
 * destroyed without being called breaks the promise and wakes the waiting thread with a
 * future_error.
 */
#include "render/SceneSubRender.h"

#include <future>
#include <limits>

#include "media/ImageBuffer.h"
#include "render/RenderVideoWorker.h"

namespace Render {

// "*12" and "*12*" both give 12; "12", "*", "**" and "*1a" give none.
std::optional<std::int32_t> sceneIdOfMediaName(const std::wstring& name)
{
    if (name.size() < 2 || name[0] != L'*') {
        return std::nullopt;
    }
    std::size_t end = name.size();
    if (name[end - 1] == L'*') {
        --end;
    }
    std::int64_t id = 0;
    for (std::size_t i = 1; i < end; ++i) {
        if (name[i] < L'0' || name[i] > L'9') {
            return std::nullopt;
        }
        id = id * 10 + (name[i] - L'0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the name is;
        // "*2147483648" is refused.
        if (id > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
    }
    // Catches "**", which passes the length check but has no digits once its last star is cut.
    if (end < 2) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(id);
}

std::shared_ptr<Media::ImageBuffer> renderSceneFrameAndWait(RenderVideoWorker& worker, Edit::Scene& scene,
                                                            std::int32_t frame)
{
    // Shared: a dropped hand-over breaks the promise instead of leaving the wait hanging.
    auto promise = std::make_shared<std::promise<std::shared_ptr<Media::ImageBuffer>>>();
    auto future = promise->get_future();
    worker.renderSceneImage(scene, frame, [promise](std::shared_ptr<Media::ImageBuffer> image) {
        promise->set_value(std::move(image));
    });
    // Without this the local reference would keep the promise alive, and get would wait forever on
    // a dropped callback.
    promise.reset();
    try {
        return future.get();
    } catch (const std::future_error&) {
        return nullptr;
    }
}

void createSceneAudioBlockAndWait(RenderAudioWorker& worker, Edit::Scene& scene, std::int32_t block,
                                  const SceneAudioBlockCallback& done)
{
    auto promise = std::make_shared<std::promise<void>>();
    auto future = promise->get_future();
    // done can be captured by reference because this function waits until the callback has run or
    // been dropped. The promise is set after done, so the caller resumes only once the block has
    // been dealt with.
    worker.createSceneAudioBlock(scene, block, [promise, &done](std::shared_ptr<Media::AudioBlockBuffer> built) {
        done(std::move(built));
        promise->set_value();
    });
    promise.reset();
    try {
        future.get();
    } catch (const std::future_error&) {
    }
}

}  // namespace Render
