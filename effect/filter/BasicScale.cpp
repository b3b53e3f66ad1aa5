/*
 * Scales an object by multiplying the context's view scale, leaving the pixels alone. filterVideo
 * applies the overall percentage to the three axes, then each axis's own percentage on top, and
 * hands the same buffer back.
 */
#include "effect/filter/BasicScale.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::BasicScale", kRows};

}  // namespace

BasicScale::BasicScale() : EffectBase(L"拡大率", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
}

BasicScale::~BasicScale() = default;

std::shared_ptr<EffectBase> BasicScale::create()
{
    return std::make_shared<BasicScale>();
}

std::unique_ptr<Media::ResourceBuffer> BasicScale::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // Percentages become factors and multiply the scale already in the context: from 2.0, an
    // overall 50 and an X of 200 give 2.0 * 0.5 * 2.0 = 2.0.
    const double s = scale.getValue(context) * 0.01;
    float* v = context.view.scale;
    for (int k = 0; k < 3; ++k) {
        v[k] = static_cast<float>(v[k] * s);
    }
    v[0] = static_cast<float>(v[0] * (x.getValue(context) * 0.01));
    v[1] = static_cast<float>(v[1] * (y.getValue(context) * 0.01));
    v[2] = static_cast<float>(v[2] * (z.getValue(context) * 0.01));
    return std::move(image);
}

}  // namespace Effect
