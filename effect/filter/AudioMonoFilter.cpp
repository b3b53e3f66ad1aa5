#include "effect/filter/AudioMonoFilter.h"

#include "effect/OperationTable.h"
#include "effect/object/OutputAudioEffect.h"
#include "media/AudioBuffer.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterAudio", true}};
constexpr OperationTable kOperations{"Effect::AudioMonoFilter", kRows};

// Eight samples of a plane; planes are 32-byte aligned and padded to whole groups.
using MonoLanes = float __attribute__((vector_size(32), __may_alias__));

void mixPlanes(float* leftPlane, float* rightPlane, std::int32_t count, float wl, float wr)
{
    auto* left = reinterpret_cast<MonoLanes*>(leftPlane);
    auto* right = reinterpret_cast<MonoLanes*>(rightPlane);
    const std::int32_t n = (count + 7) / 8;
    for (std::int32_t g = 0; g < n; ++g) {
        const MonoLanes m = wl * left[g] + wr * right[g];
        left[g] = m;
        right[g] = m;
    }
}

void scalePlane(float* plane, std::int32_t count, float w)
{
    auto* groups = reinterpret_cast<MonoLanes*>(plane);
    const std::int32_t n = (count + 7) / 8;
    for (std::int32_t g = 0; g < n; ++g) {
        groups[g] *= w;
    }
}

}  // namespace

AudioMonoFilter::AudioMonoFilter() : EffectBase(L"モノラル化", EffectKind::Filter, EffectMedia::Audio, L"音声効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

AudioMonoFilter::~AudioMonoFilter() = default;

std::shared_ptr<EffectBase> AudioMonoFilter::create()
{
    return std::make_shared<AudioMonoFilter>();
}

std::unique_ptr<Media::AudioBuffer> AudioMonoFilter::filterAudio(Render::RenderAudioTargetObject& context,
                                                                 std::unique_ptr<Media::AudioBuffer>&& block)
{
    const double a = OutputAudioEffect::valueAt(ratio, context) * 0.01;
    const auto wl = static_cast<float>(a > 0.0 ? 1.0 - a : 1.0);
    const auto wr = static_cast<float>(a < 0.0 ? 1.0 + a : 1.0);
    if (block->channels == 2) {
        mixPlanes(block->getChannelData(0), block->getChannelData(1), block->sampleCount, wl, wr);
    } else {
        // The right channel of a mono block is its one plane.
        scalePlane(block->getChannelData(0), block->sampleCount, wl + wr);
    }
    return std::move(block);
}

}  // namespace Effect
