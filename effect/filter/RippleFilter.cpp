/*
 * Distorts an image with ripples that spread from a movable centre, drawn by one shader into a new
 * buffer of the same size. filterVideo converts the settings and the local time into a constant
 * block, copies it into the shared resource and draws from there. That resource comes from
 * createResource or from another instance through shareResource, and one of them has to run first.
 * The centre settings are not declared here but come from the anchor base class.
 */
#include "effect/filter/RippleFilter.h"

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::RippleFilter", kRows, &MoveXYAnchorEffect::operationTable};

// Linear filtering, transparent black outside.
constexpr std::size_t kSamplerBorder = 0;

}  // namespace

static_assert(sizeof(RippleFilter::CommonResource::Constant) == 32);

RippleFilter::CommonResource::CommonResource()
{
    loadFilterShader(ripple, "rippleShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

RippleFilter::CommonResource::~CommonResource() = default;

RippleFilter::RippleFilter() : MoveXYAnchorEffect(L"波紋", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    declareOperations(kOperations);
    filterObject = true;
}

RippleFilter::~RippleFilter() = default;

std::shared_ptr<EffectBase> RippleFilter::create()
{
    return std::make_shared<RippleFilter>();
}

void RippleFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void RippleFilter::shareResource(EffectBase& prototype)
{
    // Afterwards both instances write to the same constantData, which is why filterVideo needs its
    // scope.
    common = dynamic_cast<RippleFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> RippleFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                 std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::RippleFilter::filterVideo");
    auto out = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
    CommonResource::Constant constant{};
    // The setting counts from the middle of the image: 20 on a 640 wide image puts the centre at
    // 340.
    constant.center[0] = static_cast<float>(image->width * 0.5 + centerX.getValue(context));
    constant.center[1] = static_cast<float>(image->height * 0.5 + centerY.getValue(context));
    // The width goes in as the reciprocal of its double, so 100 becomes 0.005.
    constant.multiply[0] = static_cast<float>(1.0 / (2.0 * width.getValue(context)));
    constant.multiply[1] = static_cast<float>(height.getValue(context) * 0.5);
    constant.offset = static_cast<float>(localSeconds(context) * speed.getValue(context));
    // The setting counts from 0, so one is added to keep the products below from vanishing: a
    // setting of 2 with a count of 4 gives 3 and 12.
    constant.interval = rippleInterval.value + 1;
    constant.rippleNum = constant.interval * rippleCount.value;
    constant.amplifier = constant.interval * amplifyCount.value;
    auto& d3d = Media::Direct3DService::Get();
    // The class's constants are shared by every instance: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    // Has to come before the pass, which is handed the address of this shared copy and not the
    // local one.
    common->constantData = constant;
    d3d.bindPixelSampler0(Resource::ShaderResources::get().samplerStates.state(kSamplerBorder));
    constantPass(*out, common->ripple, common->constant0, &common->constantData, *image);
    return out;
}

}  // namespace Effect
