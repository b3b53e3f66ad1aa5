#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Config.h"
#include "media/RenderBuffer.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderWorkerBase.h"
#include "render/VideoRenderSectionHost.h"

namespace Edit {
class EditService;
class Object;
class ReadSection;
class Scene;
}  // namespace Edit

namespace Media {
class Direct3DService;
class ImageBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Worker {
class WorkerThread;
}

namespace Render {

class ResourceCache;

// Called on "RenderObjectWorkerVideo" after every object of the frame was drawn,
// while the frame's read section is still open.
using FrameCallback = std::function<void(std::int32_t frame, Media::RenderBuffer& image, Anchor::AnchorList& anchors)>;
// The hand-overs of the sub-renders, called on "RenderObjectWorkerVideo" after
// the sub-render's own drawing.
using SceneImageCallback = std::function<void(std::shared_ptr<Media::ImageBuffer> image)>;
using SceneBufferCallback = std::function<void(Media::RenderBuffer* image)>;

// Renders frames on "RenderVideoWorker": one read section per frame, the layer
// walk there, the effect chains on "RenderObjectWorkerVideo".
class RenderVideoWorker : public RenderWorkerBase, public VideoRenderSectionHost {
public:
    // The object thread's queue bound: how far the layer walk may run ahead.
    static constexpr int kObjectQueueLimit = 8;

    // A scene rendered at another time for an effect of the frame in progress.
    class RenderingBuffer : public PreInputBuffer, public Media::RenderBuffer {
    public:
        explicit RenderingBuffer(Media::Direct3DService& direct3D);
    };

    // The off-screen picture that an effect's renders of its own object draw into.
    class RenderingResourceBuffer : public PreInputBuffer {
    public:
        RenderingResourceBuffer(std::uint32_t width, std::uint32_t height);
        ~RenderingResourceBuffer() override;
        std::unique_ptr<Media::ResourceBuffer> buffer;
    };

    RenderVideoWorker(Media::Direct3DService& direct3D, Edit::EditService& edit, std::int32_t temporaryImageCacheSize,
                      const std::array<float, 4>& clippingObjectMask);
    ~RenderVideoWorker() override;
    RenderVideoWorker(const RenderVideoWorker&) = delete;
    RenderVideoWorker& operator=(const RenderVideoWorker&) = delete;

    // Returns at once. A still-frame request (key 1 or 2) replaces the queued
    // ones of its key; a playback request behind the playback frame is dropped
    // when its turn comes. Cancelled and dropped requests never call back.
    void requestRenderingFrame(RenderTaskType type, std::int32_t sceneIndex, std::int32_t frame,
                               const FrameCallback& callback);

    // Sub-renders for effects of the frame in progress: they run a section on
    // the calling thread, which must be this worker's render thread inside a
    // frame task (its read section and scene keys cover them; another thread
    // raises), and post their drawing ahead of what the caller posts afterwards.
    // The whole scene at the frame, read back into a new image of the same format.
    void renderSceneImage(Edit::Scene& scene, std::int32_t frame, const SceneImageCallback& callback);
    // Layers 0 … maxLayer, each object at min(its end frame, time). The buffer
    // is complete for any object-thread task posted after the call.
    std::shared_ptr<RenderingBuffer> renderSceneBuffer(Edit::Scene& scene, std::int32_t frame, double time,
                                                       std::int32_t maxLayer);
    // As renderSceneBuffer at frame = time truncated, collecting anchors into
    // the list when one is given.
    void renderSceneAtTime(Edit::Scene& scene, double time, std::int32_t maxLayer, Anchor::AnchorList* anchorList,
                           const SceneBufferCallback& callback);
    // The object once more as the copied context places it (at another time, say):
    // the copy gets the object, its section time and chain and the sub-render flag,
    // runs its pre-input pass here and its chain on the object thread. A context that
    // is itself a sub-render is refused with a warning: it would render forever.
    void renderingTargetObject(const RenderVideoTargetObject& context, const std::shared_ptr<Edit::Object>& object);

    // For the sections: runs the task on "RenderObjectWorkerVideo" in posting
    // order inside the frame's read section; blocks while the queue is full.
    void postObjectTask(std::function<void()> task) override;
    void waitObjectIdle();
    // Cancels the queued requests of one key (the player's stop).
    void cancelRequests(RenderTaskType type);
    // Stops the main thread, then the object thread; queued tasks are dropped.
    void stop();

    Worker::WorkerThread& getThread() { return *thread_; }
    Worker::WorkerThread& getObjectThread() { return *objectThread_; }
    Media::Direct3DService& getDirect3D() { return direct3D_; }
    // The read section of the frame task that runs now, or none.
    Edit::ReadSection* getCurrentReadSection() const { return currentReadSection_; }

    std::unordered_set<std::int32_t>& activeSceneKeys() override { return RenderWorkerBase::activeSceneKeys(); }
    std::unique_ptr<Media::ResourceBuffer>& lastObjectImage() override { return lastObjectImage_; }
    std::array<float, 4> clippingMaskColor() const override { return clippingObjectMask; }
    bool visibleClippingObject() const override { return visibleClippingObjectValue != 0; }
    bool showsCameraGrid() const override { return cameraGrid != 0; }
    bool inCameraFreeView() const override { return cameraFreeView != 0; }

    const std::int32_t temporaryImageCacheSize;
    // Premultiplied by its alpha.
    const std::array<float, 4> clippingObjectMask;

    // Written by the player, read by the frame task; a stale read only decides
    // whether one playback task is skipped.
    std::atomic<std::int32_t> playbackFrame{0};

    // Filled during edit-preview frames, handed to every frame callback.
    Anchor::AnchorList anchors;

    System::Config::Section section{"Render.video"};
    std::int32_t gridXY = 0;
    System::Config::Int gridXYParameter{section, "GridXY", gridXY, 0};
    std::int32_t cameraGrid = 1;
    System::Config::Int cameraGridParameter{section, "CameraGrid", cameraGrid, 1};
    std::int32_t visibleClippingObjectValue = 1;
    System::Config::Int visibleClippingObjectParameter{section, "VisibleClippingObject", visibleClippingObjectValue,
                                                       1};
    std::int32_t cameraFreeView = 0;
    System::Config::Int cameraFreeViewParameter{section, "CameraFreeView", cameraFreeView, 0};

private:
    // Raises unless the caller is the render thread.
    void requireRenderThread(const char* place) const;
    void runFrameTask(RenderTaskType type, std::int32_t sceneIndex, std::int32_t frame, const FrameCallback& callback);
    void renderFrame(RenderTaskType type, std::int32_t sceneIndex, std::int32_t frame, const FrameCallback& callback);

    Media::Direct3DService& direct3D_;
    Edit::EditService& edit_;
    Edit::ReadSection* currentReadSection_ = nullptr;
    // Object thread only: the image of the object drawn last in the current frame.
    std::unique_ptr<Media::ResourceBuffer> lastObjectImage_;
    System::Config::SectionStorage storage_;
    // Declared last: stopped and released first.
    std::unique_ptr<Worker::WorkerThread> thread_;
    std::unique_ptr<Worker::WorkerThread> objectThread_;
};

}  // namespace Render
