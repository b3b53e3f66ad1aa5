/*
 * Blurs the image along a line given by a range and an angle. filterVideo settles whether the size
 * is fixed, calls directionBlur and then releases the source; directionBlur reads its input
 * without consuming it and returns a new buffer. It grows the output unless the size is fixed,
 * works out a sample count and step, and draws once with the common resource's shader and
 * constants. createResource or shareResource has to have set that resource before a blur with a
 * positive range.
 */
#include "effect/filter/BlurDirectionFilter.h"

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
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"directionBlur", true}};
constexpr OperationTable kOperations{"Effect::BlurDirectionFilter", kRows};

// Widened to 64 bits because std::min in directionBlur needs both arguments of one type.
constexpr std::int64_t kMaxSize = Media::ResourceBuffer::kMaxSize;

}  // namespace

BlurDirectionFilter::CommonResource::CommonResource()
{
    loadFilterShader(direction, "directionBlurShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

BlurDirectionFilter::CommonResource::~CommonResource() = default;

BlurDirectionFilter::BlurDirectionFilter()
    : EffectBase(L"方向ブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

BlurDirectionFilter::~BlurDirectionFilter() = default;

std::shared_ptr<EffectBase> BlurDirectionFilter::create()
{
    return std::make_shared<BlurDirectionFilter>();
}

void BlurDirectionFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void BlurDirectionFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<BlurDirectionFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> BlurDirectionFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                        std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // A frame buffer keeps its size whatever the check says.
    const bool fixed = fixedSize.value || context.frameBuffer;
    auto out = directionBlur(*image, static_cast<float>(range.getValue(context)),
                             static_cast<float>(angle.getValue(context)), 1.0f, fixed);
    image.reset();
    return out;
}

std::unique_ptr<Media::ResourceBuffer> BlurDirectionFilter::directionBlur(Media::ResourceBuffer& image, float range,
                                                                          float angle, float stepRatio, bool fixed)
{
    if (range <= 0.0f) {
        // A copy and not the input itself, as the caller still owns image and filterVideo resets
        // it afterwards.
        return image.clone();
    }
    requireFilterResource(common.get(), "Effect::BlurDirectionFilter::directionBlur");
    const float t = angle * 0.017453292f;
    // An angle of 0 gives dx = 0 and dy = range, a blur along the vertical axis.
    const float dx = -std::sin(t) * range;
    const float dy = std::cos(t) * range;
    const auto width = static_cast<std::int64_t>(image.width);
    const auto height = static_cast<std::int64_t>(image.height);
    std::int64_t outWidth = width;
    std::int64_t outHeight = height;
    if (!fixed) {
        // Past the largest texture the picture stays centred in what fits.
        const auto grown = [](std::int64_t size, float delta) {
            // Capped before the cast so a huge range still fits the integer; a delta of 7.2 gives
            // a margin of 8, and a size of 100 becomes 116.
            const auto margin = static_cast<std::int64_t>(std::ceil(std::min(std::fabs(delta), 65536.0f)));
            return std::min(size + 2 * margin, kMaxSize);
        };
        outWidth = grown(width, dx);
        outHeight = grown(height, dy);
    }
    const float diagonal = std::hypot(static_cast<float>(width), static_cast<float>(height));
    // At least 5 samples, and otherwise no more than the diagonal calls for: a range of 1000 on a
    // 30 by 40 image gives 50.
    const auto samples = std::max(5, static_cast<std::int32_t>(std::ceil(std::min(range, diagonal))));
    auto& c = common->constantData;
    // The offset is half the size difference, -8 for 100 grown to 116, which centres the picture.
    // samples times the step is still the full range, so a capped count means wider steps and not
    // a shorter blur.
    c = {{static_cast<float>(width - outWidth) * 0.5f, static_cast<float>(height - outHeight) * 0.5f},
         {dx / static_cast<float>(samples), dy / static_cast<float>(samples)},
         stepRatio,
         samples,
         {0.0f, 0.0f}};
    auto out = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(outWidth),
                                                       static_cast<std::uint32_t>(outHeight));
    constantPass(*out, common->direction, common->constant0, &c, image);
    return out;
}

}  // namespace Effect
