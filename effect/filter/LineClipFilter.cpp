/*
 * Clips an image in place by drawing a line-shaped mask over it with a multiplying blend.
 * filterVideo evaluates the items for the current context and hands plain numbers to clipLine,
 * which builds the constants, picks a shader and draws. The shaders and constant buffer live in a
 * CommonResource that one instance creates and others take over through shareResource. One of
 * those two calls must have supplied it before clipLine runs.
 */
#include "effect/filter/LineClipFilter.h"

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

#include <cmath>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"clipLine", true}};
constexpr OperationTable kOperations{"Effect::LineClipFilter", kRows, &MoveXYAnchorEffect::operationTable};

// Destination times source alpha on every channel: the image is multiplied by the mask.
constexpr std::size_t kBlendMultiply = 8;

}  // namespace

LineClipFilter::CommonResource::CommonResource()
{
    loadFilterShader(halfPlane, "lineClipShader");
    loadFilterShader(band, "lineClipBandShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

LineClipFilter::CommonResource::~CommonResource()
{
    // Releases in the reverse order of creation.
    constant0.reset();
    band.shader.reset();
    halfPlane.shader.reset();
}

LineClipFilter::LineClipFilter()
    : MoveXYAnchorEffect(L"斜めクリッピング", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    declareOperations(kOperations);
    filterObject = true;
}

LineClipFilter::~LineClipFilter() = default;

std::shared_ptr<EffectBase> LineClipFilter::create()
{
    return std::make_shared<LineClipFilter>();
}

void LineClipFilter::createResource()
{
    // Without filter resources common stays as it was, empty on a new instance, and clipLine's
    // check has to catch that.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void LineClipFilter::shareResource(EffectBase& prototype)
{
    // Shares ownership instead of loading the shaders again. A prototype of another class makes
    // the reference cast throw std::bad_cast.
    common = dynamic_cast<LineClipFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> LineClipFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                   std::unique_ptr<Media::ResourceBuffer>&& image)
{
    clipLine(*image, static_cast<float>(angle.getValue(context)), EffectItemNumber::roundToUnit(width.getValue(context)),
             static_cast<float>(centerX.getValue(context)), static_cast<float>(centerY.getValue(context)),
             EffectItemNumber::roundToUnit(blur.getValue(context)));
    return std::move(image);
}

void LineClipFilter::clipLine(Media::ResourceBuffer& image, float angle_, std::int32_t width_, float centerX_,
                              float centerY_, std::int32_t blur_)
{
    requireFilterResource(common.get(), "Effect::LineClipFilter::clipLine");
    const float theta = angle_ * 0.017453292f;
    CommonResource::Constant constant{};
    // The offset is the negated position of the line's point, counted from the image's corner:
    // width 200 and centre 10 give -110.
    constant.offset[0] = -(static_cast<float>(image.width) / 2.0f + centerX_);
    constant.offset[1] = -(static_cast<float>(image.height) / 2.0f + centerY_);
    // Degrees become a unit vector: 0 gives (0, -1) and 90 gives (1, 0), up to rounding.
    constant.direction[0] = std::sin(theta);
    constant.direction[1] = -std::cos(theta);
    // The added 1 keeps the length from being zero when the blur is 0.
    constant.length = static_cast<float>(blur_ + 1);
    constant.range = static_cast<float>(width_) / 2.0f;
    // Only a width of exactly 0 selects the half-plane. Any other width, negative ones included,
    // selects the band with half the width as its range, so 30 gives 15.
    Media::PixelShader& shader = width_ == 0 ? common->halfPlane : common->band;
    auto& d3d = Media::Direct3DService::Get();
    auto& states = Resource::ShaderResources::get();
    // The class's constants are shared by every caller: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    common->constantData = constant;
    d3d.context->updateSubresource(common->constant0, &common->constantData);
    // The image is the target and no source texture is bound here: the blend scales what the image
    // already holds.
    shader.draw(image, common->constant0, states.blendStates.state(kBlendMultiply));
}

}  // namespace Effect
