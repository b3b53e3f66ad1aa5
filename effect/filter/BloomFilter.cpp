#include "effect/filter/BloomFilter.h"

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/LightPass.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"blurAndAdd", true}};
constexpr OperationTable kOperations{"Effect::BloomFilter", kRows};

}  // namespace

BloomFilter::BloomFilter() : EffectBase(L"発光", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

BloomFilter::~BloomFilter() = default;

std::shared_ptr<EffectBase> BloomFilter::create()
{
    return std::make_shared<BloomFilter>();
}

std::array<std::int32_t, 4> BloomFilter::sizesOf(std::int32_t spread, std::int32_t speed)
{
    std::array<std::int32_t, 4> sizes{spread, 0, 0, 0};
    for (std::size_t i = 1; i < sizes.size(); ++i) {
        sizes[i] = static_cast<std::int32_t>((std::int64_t{speed} + 50) * sizes[i - 1] / 100);
    }
    return sizes;
}

float BloomFilter::gainOf(double strength)
{
    const auto f = static_cast<float>(strength / 100.0);
    return f <= 1.0f ? 1.25f * f : 1.25f * (3.0f * f - 2.0f);
}

void BloomFilter::blurAndAdd(Media::ResourceBuffer& target, std::unique_ptr<Media::ResourceBuffer>&& layer,
                             std::int32_t size, std::int32_t mode)
{
    auto blurred = getRegisteredDefault<BokashiFilter>(L"ぼかし").blur(std::move(layer), size, 0.0f, mode);
    LightPass::addCentred(target, *blurred);
}

std::unique_ptr<Media::ResourceBuffer> BloomFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    auto light = LightPass::extract(*image, static_cast<float>(threshold.getValue(context) / 100.0),
                                    gainOf(strength.getValue(context)), lightColor, context);
    const std::int32_t e = EffectItemNumber::roundToUnit(spread.getValue(context));
    const bool fixed = fixedSize.value || context.frameBuffer;
    auto out = fixed ? image->clone()
                     : image->createClipped(image->width + 2 * static_cast<std::uint32_t>(e),
                                            image->height + 2 * static_cast<std::uint32_t>(e), e, e);
    image.reset();
    const auto sizes = sizesOf(e, EffectItemNumber::roundToUnit(spreadSpeed.getValue(context)));
    const std::int32_t mode = fixed ? 1 : 0;
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
        blurAndAdd(*out, light->clone(), sizes[i], mode);
    }
    blurAndAdd(*out, std::move(light), sizes.back(), mode);
    return out;
}

}  // namespace Effect
