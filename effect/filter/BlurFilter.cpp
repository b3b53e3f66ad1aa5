#include "effect/filter/BlurFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"radialBlur", true}};
constexpr OperationTable kOperations{"Effect::BlurFilter", kRows};

constexpr std::int32_t kMaxSide = static_cast<std::int32_t>(Media::ResourceBuffer::kMaxSize);

}  // namespace

BlurFilter::CommonResource::CommonResource()
{
    loadFilterShader(radial, "radialBlurShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

BlurFilter::CommonResource::~CommonResource() = default;

BlurFilter::BlurFilter() : EffectBase(L"放射ブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

BlurFilter::~BlurFilter() = default;

std::shared_ptr<EffectBase> BlurFilter::create()
{
    return std::make_shared<BlurFilter>();
}

void BlurFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void BlurFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<BlurFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> BlurFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const bool fixed = fixedSize.value || context.frameBuffer;
    auto out = radialBlur(*image, context.view.centre[0], context.view.centre[1],
                          static_cast<float>(range.getValue(context)), static_cast<float>(x.getValue(context)),
                          static_cast<float>(y.getValue(context)), fixed);
    image.reset();
    return out;
}

std::unique_ptr<Media::ResourceBuffer> BlurFilter::radialBlur(Media::ResourceBuffer& image, float& centerX,
                                                              float& centerY, float range, float x, float y,
                                                              bool fixed)
{
    if (range <= 0.0f) {
        return image.clone();
    }
    requireFilterResource(common.get(), "Effect::BlurFilter::radialBlur");
    const auto width = static_cast<std::int32_t>(image.width);
    const auto height = static_cast<std::int32_t>(image.height);
    const float cx = 0.5f * static_cast<float>(width) + x;
    const float cy = 0.5f * static_cast<float>(height) + y;
    const float k = 100.0f / (100.0f - range);
    // Truncated toward zero; a range near 100 would overflow, and no image grows that far anyway.
    const auto whole = [](float value) {
        return static_cast<std::int32_t>(std::clamp(value, -1e9f, 1e9f));
    };
    std::int32_t left = std::min(0, whole(cx - k * cx - 0.5f));
    std::int32_t top = std::min(0, whole(cy - k * cy - 0.5f));
    std::int32_t right = std::max(width, whole(cx - (cx - static_cast<float>(width)) * k + 0.5f));
    std::int32_t bottom = std::max(height, whole(cy - (cy - static_cast<float>(height)) * k + 0.5f));
    const std::int64_t growX = std::max<std::int64_t>(-std::int64_t{left}, std::int64_t{right} - width);
    const std::int64_t growY = std::max<std::int64_t>(-std::int64_t{top}, std::int64_t{bottom} - height);
    const double diagonal = std::hypot(static_cast<double>(std::min<std::int64_t>(growX, width)),
                                       static_cast<double>(std::min<std::int64_t>(growY, height)));
    const std::int32_t samples = std::max(10, static_cast<std::int32_t>(diagonal));
    if (fixed) {
        left = 0;
        top = 0;
        right = width;
        bottom = height;
    } else {
        right = static_cast<std::int32_t>(std::min<std::int64_t>(right, std::int64_t{left} + kMaxSide));
        bottom = static_cast<std::int32_t>(std::min<std::int64_t>(bottom, std::int64_t{top} + kMaxSide));
        // The centre of rotation and scaling stays on the same picture point.
        centerX -= 0.5f * static_cast<float>(right - width + left);
        centerY -= 0.5f * static_cast<float>(bottom - height + top);
    }
    auto& c = common->constantData;
    c = {samples, range * 0.01f / static_cast<float>(samples), {cx, cy},
         {static_cast<float>(left), static_cast<float>(top)}, {0.0f, 0.0f}};
    auto out = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(right - left),
                                                       static_cast<std::uint32_t>(bottom - top));
    constantPass(*out, common->radial, common->constant0, &c, image);
    return out;
}

}  // namespace Effect
