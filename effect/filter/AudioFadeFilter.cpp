#include "effect/filter/AudioFadeFilter.h"

#include <algorithm>

#include "effect/OperationTable.h"
#include "effect/object/OutputAudioEffect.h"
#include "media/AudioBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterAudio", true}};
constexpr OperationTable kOperations{"Effect::AudioFadeFilter", kRows};

// Eight samples of a plane; planes are 32-byte aligned and padded to whole groups.
using FadeLanes = float __attribute__((vector_size(32), __may_alias__));

// Sample i times start + i x step, eight at a time up to the padded end. Each group's gains
// come from its first index, so that a long block gathers no rounding drift and the loop
// carries no vector from one group to the next.
void rampPlane(float* plane, std::int32_t count, float start, float step)
{
    auto* groups = reinterpret_cast<FadeLanes*>(plane);
    const std::int32_t n = (count + 7) / 8;
    const FadeLanes lanes = FadeLanes{0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f} * step;
    for (std::int32_t g = 0; g < n; ++g) {
        groups[g] *= (start + static_cast<float>(8 * g) * step) + lanes;
    }
}

}  // namespace

AudioFadeFilter::AudioFadeFilter() : EffectBase(L"音量フェード", EffectKind::Filter, EffectMedia::Audio, L"音声効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

AudioFadeFilter::~AudioFadeFilter() = default;

std::shared_ptr<EffectBase> AudioFadeFilter::create()
{
    return std::make_shared<AudioFadeFilter>();
}

std::unique_ptr<Media::AudioBuffer> AudioFadeFilter::filterAudio(Render::RenderAudioTargetObject& context,
                                                                 std::unique_ptr<Media::AudioBuffer>&& block)
{
    if (context.scene == nullptr || !context.object || context.scene->videoRate <= 0 ||
        context.scene->videoScale <= 0) {
        return std::move(block);
    }
    const double fin = OutputAudioEffect::valueAt(fadeIn, context);
    const double fout = OutputAudioEffect::valueAt(fadeOut, context);
    const double d = static_cast<double>(context.scene->videoScale) / context.scene->videoRate;
    const auto& range = context.object->frame;
    const double t = (context.time - range.start) * d;
    const double r = (range.end - range.start) * d - t;
    double g0 = 1.0;
    double g1 = 1.0;
    if (fin > 0.0 && fin > t) {
        g0 = std::clamp(t / fin, 0.0, 1.0);
        g1 = std::clamp((t + d) / fin, 0.0, 1.0);
    }
    if (fout > 0.0 && fout > r) {
        g0 = std::min(g0, std::clamp(r / fout, 0.0, 1.0));
        g1 = std::min(g1, std::clamp((r - d) / fout, 0.0, 1.0));
    }
    if (g0 == 1.0 && g1 == 1.0) {
        return std::move(block);
    }
    const auto step = static_cast<float>((g1 - g0) / block->sampleCount);
    for (std::int32_t channel = 0; channel < block->channels; ++channel) {
        rampPlane(block->getChannelData(channel), block->sampleCount, static_cast<float>(g0), step);
    }
    return std::move(block);
}

}  // namespace Effect
