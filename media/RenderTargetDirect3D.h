#pragma once

#include "platform/draw/Brush.h"
#include "platform/draw/PathGeometry.h"
#include "platform/draw/StrokeStyle.h"
#include "platform/draw/TextureTarget.h"

#include <memory>
#include <mutex>

namespace Platform::Gpu {
class Context;
class Device;
class Texture;
}  // namespace Platform::Gpu

namespace Media {

class ResourceBuffer;

// Vector drawing into a GPU texture (figures, transitions, text, pictures for the video).
class RenderTargetDirect3D {
public:
    // Holds the drawing lock from opening to closing; closing uploads the drawing.
    class DrawScope {
    public:
        explicit DrawScope(RenderTargetDirect3D& target);
        ~DrawScope();
        DrawScope(const DrawScope&) = delete;
        DrawScope& operator=(const DrawScope&) = delete;

    private:
        std::unique_lock<std::recursive_mutex> lock_;
        RenderTargetDirect3D* target_;
    };

    // The surface over a texture; a texture the layer cannot draw into raises
    // the error of "Media::ResourceBuffer::getSurface".
    static std::unique_ptr<RenderTargetDirect3D> create(const Platform::Gpu::Device& device,
                                                        Platform::Gpu::Context& context,
                                                        std::shared_ptr<Platform::Gpu::Texture> texture);

    // The surface over a resource buffer's texture, drawn through the Direct3D service's context.
    static std::unique_ptr<RenderTargetDirect3D> create(ResourceBuffer& buffer);

    // The geometry moved by (x, y) after the transform (when given): stroked when a stroke brush and a
    // positive width are given, then filled over the stroke, which leaves the stroke's outer half.
    void drawGeometry(const Platform::Draw::PathGeometry* geometry, const Platform::Draw::Brush* fillBrush, float x,
                      float y, const Platform::Draw::Brush* strokeBrush, float strokeWidth,
                      const Platform::Draw::StrokeStyle* style, const Platform::Draw::Matrix3x2* transform);

    Platform::Draw::TextureTarget* getTarget() { return bitmap.get(); }

    std::unique_ptr<Platform::Draw::TextureTarget> bitmap;
};

}  // namespace Media
