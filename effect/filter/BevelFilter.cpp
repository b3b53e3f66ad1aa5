/*
 * Draws a raised edge on the image with one shader pass into a new buffer of the same size.
 * filterVideo turns the width, height and angle tracks into a step direction, a depth and a sample
 * count, writes them to the common resource's constants and draws. createResource builds that
 * resource on one instance and shareResource hands it to others, so one of the two must have run
 * before a draw.
 */
#include "effect/filter/BevelFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::BevelFilter", kRows};

}  // namespace

// The buffer is created with this size, and Direct3D wants constant buffers in multiples of 16
// bytes.
static_assert(sizeof(BevelFilter::CommonResource::Constant) == 16);

BevelFilter::CommonResource::CommonResource()
{
    loadFilterShader(bevel, "bevelShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

BevelFilter::CommonResource::~CommonResource() = default;

BevelFilter::BevelFilter() : EffectBase(L"凸エッジ", EffectKind::Filter, EffectMedia::Video, L"装飾")
{
    declareOperations(kOperations);
}

BevelFilter::~BevelFilter() = default;

std::shared_ptr<EffectBase> BevelFilter::create()
{
    return std::make_shared<BevelFilter>();
}

void BevelFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void BevelFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<BevelFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> BevelFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // Half the image is the most an edge can take: a width of 4 on a 6 by 100 image gives min(4,
    // 3, 50) = 3.
    const std::int32_t n = std::min({EffectItemNumber::roundToUnit(width.getValue(context)),
                                     static_cast<std::int32_t>(image->width / 2),
                                     static_cast<std::int32_t>(image->height / 2)});
    // Also keeps the division by n below away from zero; an image 1 pixel wide or high ends here.
    if (n <= 0) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::BevelFilter::filterVideo");
    // Degrees to radians with the sign reversed, in single precision.
    const float theta = static_cast<float>(angle.getValue(context)) * -0.017453292f;
    // Dividing by n spreads the height over the samples: a height of 1 and n = 4 give a depth of
    // 0.125.
    CommonResource::Constant c{{std::sin(theta), std::cos(theta)},
                               static_cast<float>(height.getValue(context)) * 0.5f / static_cast<float>(n), n};
    auto out = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
    // The class's constants are shared by every instance: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
    common->constantData = c;
    constantPass(*out, common->bevel, common->constant0, &common->constantData, *image);
    image.reset();
    return out;
}

}  // namespace Effect
