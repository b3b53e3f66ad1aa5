/*
 * Filters what has been drawn on the frame so far and puts the result back through a mask, so that
 * only part of the picture changes. controlVideo copies the frame, passes the copy through the
 * object's filter chain, prepares the mask image and hands both to drawFiltered, with the geometry
 * worked out by placement, maskSize and constants. The mask size it leaves in maskWidth and
 * maskHeight is read later by addMaskAnchors to outline the mask for editing. GPU resources sit in
 * a CommonResource that shareResource passes from a prototype to other instances, and they must
 * exist before a frame is drawn.
 */
#include "effect/object/PartEffect.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "project/Object.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", true}, {"getOutputView", true}, {"controlVideo", true}, {"acceptsFileExtension", true},
    {"createAnchors", true}
};
constexpr OperationTable kOperations{"Effect::PartEffect", kRows, &MoveXYAnchorEffect::operationTable};

// Of the shared blend list: the second output's alpha weighs the source outside the mask (5) or inside (6).
constexpr std::size_t kBlendOutside = 5;
constexpr std::size_t kBlendInside = 6;
// Linear filtering, transparent border.
constexpr std::size_t kSamplerBorder = 0;

// A figure, a scene or a path.
bool chosen(const EffectItemMaskSelect& mask)
{
    // Negative indices mean nothing is selected. Scene 0 therefore counts as chosen although it
    // yields no image, and controlVideo handles it as an empty mask rather than as no mask.
    return mask.figureIndex >= 0 || mask.sceneId >= 0 || !mask.path.empty();
}

}  // namespace

// CommonResource sizes the constant buffer from this struct and drawFiltered uploads it whole, so
// its layout has to match the mask shader's; Direct3D also wants constant buffers in multiples of
// 16 bytes.
static_assert(sizeof(PartEffect::Constant) == 32);

PartEffect::CommonResource::CommonResource()
{
    loadFilterShader(mask, "partFilterMaskShader");
    // Created without contents; drawFiltered fills it before each masked draw.
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

PartEffect::CommonResource::~CommonResource() = default;

PartEffect::PartEffect() : MoveXYAnchorEffect(L"部分フィルタ", EffectKind::Control, EffectMedia::Video, L"画面効果")
{
    declareOperations(kOperations);
    sceneChange = true;
}

PartEffect::~PartEffect() = default;

std::shared_ptr<EffectBase> PartEffect::create()
{
    return std::make_shared<PartEffect>();
}

void PartEffect::createResource()
{
    // Without filter resources the effect still constructs and common is left as it was;
    // controlVideo checks it before drawing.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void PartEffect::shareResource(EffectBase& prototype)
{
    // The reference cast throws std::bad_cast if the prototype is not a PartEffect.
    common = dynamic_cast<PartEffect&>(prototype).common;
}

std::array<std::int32_t, 2> PartEffect::placement(std::uint32_t filteredWidth, std::uint32_t filteredHeight,
                                                  std::uint32_t frameWidth, std::uint32_t frameHeight, float centreX,
                                                  float centreY, float x, float y)
{
    // Halves away from zero.
    const auto axis = [](std::uint32_t filtered, std::uint32_t frame, float centre, float position) {
        // Half the size difference lines up the two centres. A filtered picture of 1940 pixels on
        // a frame of 1920, with centre and position 0, gives 10, the margin a filter added on the
        // left. The work is done in double because the unsigned subtraction would wrap when the
        // filtered picture is the smaller one.
        return static_cast<std::int32_t>(
            std::lround((double(filtered) - double(frame)) / 2.0 + double(centre) - double(position)));
    };
    return {axis(filteredWidth, frameWidth, centreX, x), axis(filteredHeight, frameHeight, centreY, y)};
}

std::array<double, 2> PartEffect::maskSize(std::uint32_t width, std::uint32_t height, std::uint32_t blurredWidth,
                                           std::uint32_t blurredHeight, std::int32_t size, double aspect)
{
    // The scale comes from the unblurred image, so blur widens the mask instead of shrinking its
    // core. For an image of 200x100 blurred to 220x120 and size 100, u is 0.5 and the result
    // 110x60; aspect 0.5 then narrows it to 55x60, aspect -0.5 flattens it to 110x30. Width and
    // height must not both be zero.
    const double u = double(size) / double(std::max(width, height));
    std::array<double, 2> result{double(blurredWidth) * u, double(blurredHeight) * u};
    if (aspect > 0.0) {
        result[0] *= 1.0 - aspect;
    } else if (aspect < 0.0) {
        result[1] *= 1.0 + aspect;
    }
    return result;
}

PartEffect::Constant PartEffect::constants(const std::array<std::int32_t, 2>& offset, std::uint32_t frameWidth,
                                           std::uint32_t frameHeight, double x, double y,
                                           const std::array<double, 2>& size, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    // The second pair, added to a frame pixel, gives its distance from the mask centre: with a
    // frame 1920 wide and x = 100 it is -1060, which is zero at pixel 1060. Sizes are stored as
    // reciprocals, so neither may be zero.
    return {{offset[0], offset[1]},
            {static_cast<float>(-double(frameWidth) / 2.0 - x), static_cast<float>(-double(frameHeight) / 2.0 - y)},
            {static_cast<float>(1.0 / size[0]), static_cast<float>(1.0 / size[1])},
            static_cast<float>(std::sin(radians)),
            static_cast<float>(std::cos(radians))};
}

void PartEffect::preInputVideo(Render::RenderVideoTargetObject& context)
{
    mask.requestPreload(context);
}

void PartEffect::controlVideo(Render::RenderVideoTargetObject& context)
{
    // Cleared before the checks below, so the list is gone even when there is no frame to filter.
    context.vertexList.reset();
    Media::RenderBuffer* frame = context.view.target;
    if (frame == nullptr || !frame->texture) {
        return;
    }
    requireFilterResource(common.get(), "Effect::PartEffect::controlVideo");
    context.buildObjectChain(EffectMedia::Video);
    // The filters work on a copy because the frame itself is the target the result is drawn back
    // onto.
    std::unique_ptr<Media::ResourceBuffer> filtered = context.filterVideo(frame->copyToResourceBuffer(true), nullptr);
    if (!filtered) {
        return;
    }
    const std::array<std::int32_t, 2> offset =
        placement(filtered->width, filtered->height, frame->width, frame->height, context.view.centre[0],
                  context.view.centre[1], context.view.position[0], context.view.position[1]);
    const std::int32_t s = EffectItemNumber::roundToUnit(size.getValue(context));
    const double a = aspect.getValue(context) / 100.0;
    const double maskX = x.getValue(context);
    const double maskY = y.getValue(context);
    const double degrees = angle.getValue(context);
    // For drawing without a mask, where only the offset is used; the size 1x1 merely keeps the
    // reciprocals finite.
    const Constant whole = constants(offset, frame->width, frame->height, maskX, maskY, {1.0, 1.0}, degrees);
    // No mask chosen means the whole frame is selected, so the filtered picture replaces it;
    // inverted, nothing is selected and the frame stays as it is.
    if (!chosen(mask)) {
        if (!invert.value) {
            drawFiltered(*frame, *filtered, whole, nullptr);
        }
        return;
    }
    std::unique_ptr<Media::ResourceBuffer> image;
    // At an aspect of exactly 1 or -1 one side of the mask would be zero and constants would
    // divide by it, so such a mask counts as empty, as does a size below 1.
    if (s >= 1 && a > -1.0 && a < 1.0) {
        image = mask.getImage(context, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s));
    }
    // A chosen mask that gives no image (a file that cannot be read, scene 0) is an empty one.
    if (!image || image->width == 0 || image->height == 0) {
        // The reverse of the case without a mask: an empty mask selects nothing, so only the
        // inverted effect draws, and over the whole frame.
        if (invert.value) {
            drawFiltered(*frame, *filtered, whole, nullptr);
        }
        return;
    }
    // Read before the blur, which takes the image over and may return a larger one; maskSize needs
    // both sizes.
    const std::uint32_t width = image->width;
    const std::uint32_t height = image->height;
    const std::int32_t b = EffectItemNumber::roundToUnit(blur.getValue(context));
    if (b > 0) {
        // The growing edge mode: the soft edge reaches past the mask's size.
        image = getRegisteredDefault<BokashiFilter>(L"ぼかし").blur(std::move(image), b, 0.0f, 0);
    }
    const std::array<double, 2> onFrame = maskSize(width, height, image->width, image->height, s, a);
    // Kept for the anchor outline, which therefore includes the blurred edge.
    maskWidth = static_cast<std::int32_t>(std::lround(onFrame[0]));
    maskHeight = static_cast<std::int32_t>(std::lround(onFrame[1]));
    drawFiltered(*frame, *filtered, constants(offset, frame->width, frame->height, maskX, maskY, onFrame, degrees),
                 image.get());
}

void PartEffect::drawFiltered(Media::RenderBuffer& frame, Media::ResourceBuffer& filtered, const Constant& constant,
                              Media::ResourceBuffer* maskImage)
{
    auto& d3d = Media::Direct3DService::Get();
    Resource::ShaderResources& resources = Resource::ShaderResources::get();
    // The constant buffers are shared: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    if (maskImage == nullptr) {
        Resource::ShaderSet& set = *resources.set;
        // Only the offset is filled in; zeroing first keeps values from an earlier user of the
        // shared buffer out of this draw.
        std::memset(set.sharedConstantData, 0, sizeof set.sharedConstantData);
        std::memcpy(set.sharedConstantData, constant.offset, sizeof constant.offset);
        d3d.context->updateSubresource(set.sharedConstantBuffer, set.sharedConstantData);
        set.copyOffsetShader.draw(frame, filtered, set.sharedConstantBuffer, nullptr);
        return;
    }
    d3d.context->updateSubresource(common->constant0, &constant);
    d3d.context->psSetConstantBuffer(0, common->constant0);
    d3d.bindPixelSampler0(resources.samplerStates.state(kSamplerBorder));
    const std::size_t blend = invert.value ? kBlendOutside : kBlendInside;
    common->mask.draw(frame, filtered, *maskImage, resources.blendStates.state(blend));
}

Render::RenderVideoTargetObjectView PartEffect::getOutputView(Render::RenderVideoTargetObject& context)
{
    // The filtered picture is already placed when it is drawn into the frame, so position,
    // rotation and scale are neutral here; the other fields of the view are kept.
    Render::RenderVideoTargetObjectView view = context.view;
    for (int i = 0; i < 3; ++i) {
        view.position[i] = 0.0f;
        view.rotation[i] = 0.0f;
        view.scale[i] = 1.0f;
    }
    return view;
}

bool PartEffect::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    return EffectItemMaskSelect::acceptsImage(paths);
}

void PartEffect::createAnchors(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height)
{
    // Without a mask there is no outline or centre to drag.
    if (chosen(mask)) {
        MoveXYAnchorEffect::createAnchors(context, width, height);
    }
}

void PartEffect::setCurrentAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags)
{
    if (context.anchors == nullptr || pathItems().empty()) {
        return;
    }
    addMaskAnchors(context, index, currentPoint(context), currentFlags(context, flags));
}

void PartEffect::setSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags)
{
    Platform::Math::Vector4 centre;
    if (!sectionPoint(context, index, centre)) {
        return;
    }
    // The move comes before addMaskAnchors because that reads the mask's angle from the context,
    // which should be the one at this section point.
    moveTo(context, pointFrame(context.object->frame, index));
    addMaskAnchors(context, index, centre, flags);
}

void PartEffect::addMaskAnchors(Render::RenderVideoTargetObject& context, std::int32_t index,
                                const Platform::Math::Vector4& centre, std::uint32_t flags)
{
    // The mask centre replaces the view's position while the mask angle is added to its rotation,
    // so the outline turns with the mask.
    Render::RenderVideoTargetObjectView view = context.getOutputView();
    view.position[0] = centre.x;
    view.position[1] = centre.y;
    view.rotation[2] += static_cast<float>(angle.getValue(context));
    const Platform::Math::Matrix parent = context.getParentViewMatrix(view);
    const std::shared_ptr<EffectBase> self = selfIn(context);
    Anchor::AnchorList& list = *context.anchors;
    // Both handles drag the centre in the parent's plane; each is filled before the next is
    // added, which may move the list's items.
    const auto dragsCentre = [&](Anchor::AnchorItem& item) {
        item.matrix = parent;
        item.start = item.current = centre;
    };
    // The outline uses the full world view, including the rotation, whereas dragging goes through
    // the parent matrix, so that the centre follows the pointer in the plane its coordinates
    // belong to.
    dragsCentre(list.addQuad(context.object, self, index, rectangleCorners(float(maskWidth), float(maskHeight)),
                             worldView(context, view), flags));
    dragsCentre(addAnchorPoint(list, context.object, self, index, centre, parent, flags));
}

}  // namespace Effect
