/*
 * Collects the drawings of other objects in one transparent picture and later gives that picture
 * out as its own input. An inputVideo call that finds no picture stores the object's matrices and
 * returns nothing; getCompositeBuffer then creates or enlarges the picture for each drawing, and
 * the next inputVideo call moves it out. Whether compositeBuffer is set is thus what tells the two
 * passes apart, and the matrix getters answer with what the last placement pass stored.
 */
#include "effect/object/ObjectComposite.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextScope.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

#include <algorithm>
#include <cmath>

namespace Effect {

namespace Math = Platform::Math;

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"inputVideo", true}, {"getLayerRange", true}};
constexpr OperationTable kOperations{"Effect::ObjectComposite", kRows};

// Half of the largest side, so that 2 × half + 2 stays within it.
constexpr double kMaxHalf = double(Media::ResourceBuffer::kMaxSize - 2) / 2.0;

// The side that holds a corner at distance d from the centre.
std::uint32_t sideFor(double d)
{
    // Whole pixels to each side of the centre plus one spare, so the side is even: d = 100.7 gives
    // 2 × 100 + 2 = 202, whose half, 101, still covers the corner.
    return std::uint32_t(2.0 * std::trunc(std::min(std::fabs(d), kMaxHalf)) + 2.0);
}

}  // namespace

ObjectComposite::ObjectComposite()
    : EffectBase(L"画像合成(オブジェクト)", EffectKind::Input, EffectMedia::Video, L"オブジェクト制御")
{
    declareOperations(kOperations);
}

ObjectComposite::~ObjectComposite() = default;

std::unique_ptr<Media::ResourceBuffer> ObjectComposite::inputVideo(Render::RenderVideoTargetObject& context)
{
    // Moving the picture out leaves the pointer null, so the following call is a placement pass
    // again. If nothing was drawn in between, that call simply stores the placement anew.
    if (compositeBuffer) {
        context.placementChanged = false;
        return std::move(compositeBuffer);
    }
    const Render::RenderVideoTargetObjectView view = context.getOutputView();
    std::copy(std::begin(view.position), std::end(view.position), std::begin(position));
    const std::array<float, 2> size = context.getTargetSize(context.view);
    screenMatrix = Render::RenderVideoTargetObject::getScreenMatrix(view, size[0], size[1]);
    localMatrix = Render::RenderVideoTargetObject::getLocalMatrix(view);
    if (context.view.group && !context.view.group->effects.list.empty()) {
        // Only the first effect of the group is asked. Its matrix goes on the right, so the
        // object's own placement applies first and the group's after it.
        if (auto* group = dynamic_cast<Render::GroupTransform*>(context.view.group->effects.list.front().get())) {
            localMatrix = Math::multiply(localMatrix, group->getWorldMatrix(context));
        }
    }
    Math::Matrix flat;
    flat.m[2][2] = 0.0f;
    // The flattening comes last, so the depth that goes is the one left after the object's and the
    // group's rotations.
    compositeMatrix = Math::multiply(localMatrix, flat);
    return nullptr;
}

ObjectComposite::Size ObjectComposite::requiredSize(const Render::RenderVideoTargetObjectView& view,
                                                    std::uint32_t width, std::uint32_t height, Size current)
{
    // With a screen of 1 × 1, p.x / p.w counts half pixels, hence the division by 2 × p.w below: a
    // corner 320 pixels off the centre comes out as 320 and asks for a side of 642.
    const Math::Matrix m = Math::multiply(Render::RenderVideoTargetObject::getLocalMatrix(view),
                                          Render::RenderVideoTargetObject::getScreenMatrix(view, 1.0f, 1.0f));
    // A point at the centre needs 2 × 2.
    Size size{std::max<std::uint32_t>(current.width, 2), std::max<std::uint32_t>(current.height, 2)};
    const float halfWidth = float(width) * 0.5f;
    const float halfHeight = float(height) * 0.5f;
    for (const float cx : {-halfWidth, halfWidth}) {
        for (const float cy : {-halfHeight, halfHeight}) {
            const Math::Vector4 p = Math::transform({cx, cy, 0.0f, 1.0f}, m);
            // Behind the eye: the corner is not drawn, and the division would have no meaning.
            if (!(p.w > 0.0f)) {
                continue;
            }
            size.width = std::max(size.width, sideFor(double(p.x) / (2.0 * double(p.w))));
            size.height = std::max(size.height, sideFor(double(p.y) / (2.0 * double(p.w))));
        }
    }
    // sideFor keeps to the limit by itself; this also holds a size that came in through current.
    size.width = std::min(size.width, Media::ResourceBuffer::kMaxSize);
    size.height = std::min(size.height, Media::ResourceBuffer::kMaxSize);
    return size;
}

Media::ResourceBuffer& ObjectComposite::getCompositeBuffer(const Render::RenderVideoTargetObjectView& view,
                                                           std::uint32_t width, std::uint32_t height)
{
    const Size current = compositeBuffer ? Size{compositeBuffer->width, compositeBuffer->height} : Size{0, 0};
    const Size size = requiredSize(view, width, height, current);
    // requiredSize starts from the current size, so equal sizes mean that the drawing already
    // fits. The returned reference lasts until a later call enlarges the picture or inputVideo
    // moves it out.
    if (compositeBuffer && size.width == current.width && size.height == current.height) {
        return *compositeBuffer;
    }
    auto grown = std::make_unique<Media::ResourceBuffer>(size.width, size.height);
    const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The copy below fills only the middle, so the new margin has to be made transparent first.
    // Growing from 202 to 302 puts the old picture at offset 50; since sides are even, the halves
    // lose no pixel.
    grown->clear(transparent);
    if (compositeBuffer) {
        // Earlier drawings stay centred.
        Platform::Gpu::ContextScope scope(*grown->Direct3D.device);
        grown->Direct3D.context->copySubresourceRegion(grown->texture, (size.width - current.width) / 2,
                                                       (size.height - current.height) / 2, compositeBuffer->texture,
                                                       nullptr);
    }
    compositeBuffer = std::move(grown);
    return *compositeBuffer;
}

Platform::Math::Matrix ObjectComposite::getWorldMatrix(const Render::RenderVideoTargetObject&)
{
    return compositeMatrix;
}

Platform::Math::Matrix ObjectComposite::getViewMatrix(const Render::RenderVideoTargetObject&)
{
    return screenMatrix;
}

Platform::Math::Matrix ObjectComposite::getParentMatrix(const Render::RenderVideoTargetObject&)
{
    return localMatrix;
}

EffectItemLayerRange& ObjectComposite::getLayerRange()
{
    return layerRange;
}

std::shared_ptr<EffectBase> ObjectComposite::create()
{
    return std::make_shared<ObjectComposite>();
}

}  // namespace Effect
