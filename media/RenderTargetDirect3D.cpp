/*
 * Draws vector shapes into a GPU texture through a drawing target laid over it. The create
 * functions make that target and pass ownership to the caller, raising an error if it cannot be
 * made. Drawing belongs inside a DrawScope, which holds the drawing lock and keeps the target's
 * draw open.
 */
#include "media/RenderTargetDirect3D.h"

#include "core/Exception.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"

namespace Media {

// The lock is taken before beginDraw and, being a member, released only after the destructor body
// has called endDraw. The mutex is recursive, so one thread may hold several scopes.
RenderTargetDirect3D::DrawScope::DrawScope(RenderTargetDirect3D& target)
    : lock_(Platform::Draw::factoryLock()), target_(&target)
{
    target.bitmap->beginDraw();
}

RenderTargetDirect3D::DrawScope::~DrawScope()
{
    // The result of ending is not looked at.
    target_->bitmap->endDraw();
}

std::unique_ptr<RenderTargetDirect3D> RenderTargetDirect3D::create(const Platform::Gpu::Device& device,
                                                                   Platform::Gpu::Context& context,
                                                                   std::shared_ptr<Platform::Gpu::Texture> texture)
{
    auto target = std::make_unique<RenderTargetDirect3D>();
    const Platform::Os::HResult hr = Platform::Draw::TextureTarget::create(device, context, std::move(texture),
                                                                           target->bitmap);
    System::checkHResult(hr, "Platform::Draw::TextureTarget::create", "Media::ResourceBuffer::getSurface");
    return target;
}

std::unique_ptr<RenderTargetDirect3D> RenderTargetDirect3D::create(ResourceBuffer& buffer)
{
    Direct3DService& direct3D = Direct3DService::Get();
    return create(*direct3D.device, *direct3D.context, buffer.texture);
}

void RenderTargetDirect3D::drawGeometry(const Platform::Draw::PathGeometry* geometry,
                                        const Platform::Draw::Brush* fillBrush, float x, float y,
                                        const Platform::Draw::Brush* strokeBrush, float strokeWidth,
                                        const Platform::Draw::StrokeStyle* style,
                                        const Platform::Draw::Matrix3x2* transform)
{
    Platform::Draw::Matrix3x2 matrix;
    if (transform) {
        matrix = *transform;
    }
    // Added to the finished matrix, the offset is not scaled: with a scale of 2 and x 10, a point
    // at 3 lands at 16.
    matrix.dx += x;
    matrix.dy += y;
    const auto transformed = geometry->transformed(matrix);
    // The geometry is transformed before stroking, so strokeWidth counts in texture pixels and
    // does not grow with the transform.
    if (strokeBrush && strokeWidth > 0.0f) {
        bitmap->drawGeometry(*transformed, *strokeBrush, strokeWidth, style);
    }
    if (fillBrush) {
        bitmap->fillGeometry(*transformed, *fillBrush);
    }
}

}  // namespace Media
