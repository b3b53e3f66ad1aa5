#include "effect/filter/BloomFilter.h"

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/LightPass.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

#include <vector>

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
    const auto sizes = sizesOf(e, EffectItemNumber::roundToUnit(spreadSpeed.getValue(context)));
    const std::int32_t mode = fixed ? 1 : 0;
    auto& bokashi = getRegisteredDefault<BokashiFilter>(L"ぼかし");
    // A blur of 30 pixels or more over a growing halo is worked on the light reduced to cells and read
    // back between them: four blurs of the whole light cost a frame's passes many times over, and one
    // at least 15 cells across stays within about 1.3 of 255 of the blur of the pixels. halved[k]
    // holds cells of 2^(k + 1) pixels a side.
    std::vector<std::unique_ptr<Media::ResourceBuffer>> halved;
    std::vector<BokashiFilter::CellBlur> blurred;
    std::vector<std::int32_t> whole;
    for (const std::int32_t size : sizes) {
        const std::int32_t reduction = mode == 0 ? BokashiFilter::reductionFor(size) : 1;
        if (reduction == 1) {
            whole.push_back(size);
            continue;
        }
        for (std::int32_t cells = 2 << halved.size(); cells <= reduction; cells *= 2) {
            halved.push_back(bokashi.halveCells(halved.empty() ? *light : *halved.back()));
        }
        std::size_t level = 0;
        while ((2 << level) < reduction) {
            ++level;
        }
        blurred.push_back(bokashi.blurCells(*halved[level], reduction, size));
    }
    halved.clear();
    // The picture placed in the grown frame and the blurs on cells added in one pass that writes it whole.
    const std::uint32_t width = image->width + 2 * static_cast<std::uint32_t>(e);
    const std::uint32_t height = image->height + 2 * static_cast<std::uint32_t>(e);
    auto out = fixed             ? image->clone()
               : blurred.empty() ? image->createClipped(width, height, e, e)
                                 : bokashi.overCells(*image, width, height, e, e, blurred);
    image.reset();
    blurred.clear();
    // The alphas of layers join alike in any order: the blurs of the pixels come last.
    for (std::size_t i = 0; i < whole.size(); ++i) {
        blurAndAdd(*out, i + 1 < whole.size() ? light->clone() : std::move(light), whole[i], mode);
    }
    return out;
}

}  // namespace Effect
