/*
 * Fades by scaling the placement's alpha, leaving the pixels untouched. filterVideo asks
 * phaseTimes for the seconds since the start and to the end, turns them into gains from 0 to 1 and
 * multiplies context.view.alpha by the smaller.
 */
#include "effect/filter/FadeFilter.h"

#include <algorithm>

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::FadeFilter", kRows};

}  // namespace

FadeFilter::FadeFilter() : EffectBase(L"フェード", EffectKind::Filter, EffectMedia::Video, L"切り替え効果")
{
    declareOperations(kOperations);
}

FadeFilter::~FadeFilter() = default;

std::shared_ptr<EffectBase> FadeFilter::create()
{
    return std::make_shared<FadeFilter>();
}

bool FadeFilter::phaseTimes(const Render::RenderVideoTargetObject& context, PhaseTimes& times)
{
    if (!context.object || context.scene == nullptr || context.scene->videoRate <= 0) {
        return false;
    }
    const double d = static_cast<double>(context.scene->videoScale) / context.scene->videoRate;
    const double first = context.object->frame.start;
    const double last = context.object->frame.end;
    // The start offset delays the fade in but not the fade out. At scale 1 and rate 30, with
    // frames 0 to 60, no offset and time 15, elapsed is 0.5 and remaining is 1.5.
    times.elapsed = (context.time - first - context.startOffset) * d;
    times.remaining = (last - first) * d - (context.time - first) * d;
    return true;
}

std::unique_ptr<Media::ResourceBuffer> FadeFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    PhaseTimes t{};
    if (!phaseTimes(context, t)) {
        return std::move(image);
    }
    const double fin = fadeIn.getValue(context);
    const double fout = fadeOut.getValue(context);
    double g = 1.0;
    // Testing for zero first avoids dividing by it; a negative elapsed clamps to 0.
    if (fin > 0.0 && fin > t.elapsed) {
        g = std::clamp(t.elapsed / fin, 0.0, 1.0);
    }
    // Overlapping fades take the smaller gain, not the product: 0.5 and 0.4 give 0.4.
    if (fout > 0.0 && t.remaining < fout) {
        g = std::min(g, std::clamp(t.remaining / fout, 0.0, 1.0));
    }
    context.view.alpha *= static_cast<float>(g);
    return std::move(image);
}

}  // namespace Effect
