#include "effect/filter/ExpandedColorFilter.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

#include <algorithm>
#include <cmath>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"getColor", false}};
constexpr OperationTable kOperations{"Effect::ExpandedColorFilter", kRows};

std::uint8_t toByte(double value)
{
    // lround rounds halves away from zero.
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

ExpandedColorFilter::ExpandedColorFilter()
    : EffectBase(L"拡張色設定", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    declareOperations(kOperations);
    filterObject = true;
    extendedColor = true;
}

ExpandedColorFilter::~ExpandedColorFilter() = default;

std::shared_ptr<EffectBase> ExpandedColorFilter::create()
{
    return std::make_shared<ExpandedColorFilter>();
}

std::unique_ptr<Media::ResourceBuffer> ExpandedColorFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                        std::unique_ptr<Media::ResourceBuffer>&& image)
{
    return std::move(image);
}

Media::RGB8 ExpandedColorFilter::getColor(const Render::RenderVideoTargetObject& context) const
{
    return Media::RGB8{toByte(red.getValue(context)), toByte(green.getValue(context)), toByte(blue.getValue(context))};
}

Media::ColorF ExpandedColorFilter::getExtendedColor() const
{
    // The colour depends on the time of the asking context, which this call does not carry.
    kOperations.raise("getColor");
}

}  // namespace Effect
