/*
 * Turns the render workers' callback interface into blocking calls that return one picture or one
 * audio block. Each function posts a request whose callback converts the result into a shared
 * slot, waits for the worker to become idle, and then reads the slot. The slot stays empty, and so
 * does the return value, if the callback stores nothing.
 */
#include "plugin/OutputRender.h"

#include "core/Log.h"
#include "core/WorkerThread.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "render/AnchorList.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderWorkerBase.h"
#include "render/RenderVideoWorker.h"

namespace Plugin {

std::shared_ptr<Media::ImageBuffer> renderOutputFrame(Render::RenderVideoWorker& worker, std::int32_t sceneIndex,
                                                      std::int32_t frame, std::int32_t width, std::int32_t height,
                                                      std::uint32_t format, bool straightAlpha)
{
    // The slot is on the heap and owned by the callback as well, so it stays valid for as long as
    // the worker keeps the callback.
    auto result = std::make_shared<std::shared_ptr<Media::ImageBuffer>>();
    worker.requestRenderingFrame(
        Render::RenderTaskType::Single, sceneIndex, frame,
        [result, width, height, format, straightAlpha](std::int32_t shown, Media::RenderBuffer& image,
                                                       Anchor::AnchorList&) {
            // A picture already at the output size is converted directly; a 1920x1080 picture for
            // a 1280x720 output goes through the scaled copy below.
            if (static_cast<std::uint32_t>(width) == image.width && static_cast<std::uint32_t>(height) == image.height) {
                *result = image.convertToImageBuffer(format, straightAlpha);
                return;
            }
            if (width < 1 || height < 1) {
                System::Log::error("App::renderOutputFrame", "invalid output size %dx%d for frame %d", width, height,
                                   shown);
                return;
            }
            Media::RenderBuffer scaled;
            // The target gets its size first, since resizeFrom is given nothing but the source
            // picture.
            scaled.createTexture2D(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
            scaled.resizeFrom(image);
            *result = scaled.convertToImageBuffer(format, straightAlpha);
        });
    // The slot is written during the worker's run, so reading it before these waits could return
    // an empty pointer.
    worker.getThread().waitIdle();
    worker.waitObjectIdle();
    return *result;
}

std::shared_ptr<Media::RawAudioBuffer> renderOutputAudio(Render::RenderAudioWorker& worker, std::int32_t sceneIndex,
                                                         std::int32_t frame, std::uint32_t formatTag)
{
    auto result = std::make_shared<std::shared_ptr<Media::RawAudioBuffer>>();
    worker.requestRenderingAudio(Render::RenderTaskType::Single, sceneIndex, frame,
                                 [result, formatTag](std::int32_t, Media::AudioBuffer& block) {
                                     auto raw = std::make_shared<Media::RawAudioBuffer>();
                                     // Any tag other than 3 falls back to 16-bit PCM. The block
                                     // size follows from two channels: 2 x 4 bytes for float, 2 x
                                     // 2 for PCM.
                                     const bool isFloat = formatTag == 3;
                                     raw->formatTag = isFloat ? 3 : 1;
                                     raw->bitsPerSample = isFloat ? 32 : 16;
                                     raw->blockAlign = isFloat ? 8 : 4;
                                     raw->channels = 2;
                                     // The format fields are filled in beforehand because the
                                     // conversion gets its target format from no other argument.
                                     block.convertTo(*raw);
                                     *result = std::move(raw);
                                 });
    worker.getThread().waitIdle();
    return *result;
}

}  // namespace Plugin
