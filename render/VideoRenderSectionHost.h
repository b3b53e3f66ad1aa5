#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>

namespace Media {
class ResourceBuffer;
}

namespace Render {

// What a video section needs of the worker it is opened on. The video worker
// implements it; tests give a thread of their own.
class VideoRenderSectionHost {
public:
    virtual ~VideoRenderSectionHost() = default;

    // Keys of the scenes whose sections are open on this worker; render thread only.
    virtual std::unordered_set<std::int32_t>& activeSceneKeys() = 0;
    // Appends to the object thread's queue, blocking while it is full.
    virtual void postObjectTask(std::function<void()> task) = 0;
    // The image of the object drawn last in the frame; object thread only.
    virtual std::unique_ptr<Media::ResourceBuffer>& lastObjectImage() = 0;
    // The clipping-object tint, premultiplied.
    virtual std::array<float, 4> clippingMaskColor() const = 0;
    // "VisibleClippingObject" of "Render.video".
    virtual bool visibleClippingObject() const = 0;
    // "CameraGrid" and "CameraFreeView" of "Render.video", read by the cameras of edit-preview frames.
    virtual bool showsCameraGrid() const = 0;
    virtual bool inCameraFreeView() const = 0;
};

}  // namespace Render
