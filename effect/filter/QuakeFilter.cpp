#include "effect/filter/QuakeFilter.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/SeededRandom.h"
#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::QuakeFilter", kRows};

constexpr std::uint32_t kSaltStep = 3571;

struct Shake {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The shake of period q frames: one sine hump a period, the sign alternating from period to
// period. At a period of 1 the sine is 0 at every whole frame, so the cosine is used: the object
// then jumps to the opposite side every frame.
Shake shakeOf(double elapsed, std::int32_t q, bool random, std::uint32_t key, std::int32_t layer,
              const Shake& amplitude)
{
    const double c = elapsed / q;
    const double n = std::trunc(c);
    double phi = (c - n) * std::numbers::pi;
    if (std::fmod(n, 2.0) != 0.0) {
        phi += std::numbers::pi;
    }
    const double w = q == 1 ? std::cos(phi) : std::sin(phi);
    if (!random) {
        return {static_cast<float>(amplitude.x * w), static_cast<float>(amplitude.y * w),
                static_cast<float>(amplitude.z * w)};
    }
    using System::Math::randomNext;
    using System::Math::randomUnit;
    const std::uint64_t x0 = System::Math::randomSeed(static_cast<std::int32_t>(key ^ static_cast<std::uint32_t>(layer)),
                                                      static_cast<std::int32_t>(n));
    const std::uint64_t x1 = randomNext(x0);
    const std::uint64_t x2 = randomNext(x1);
    const std::uint64_t x3 = randomNext(x2);
    return {static_cast<float>(randomUnit(x1) * amplitude.x * w), static_cast<float>(randomUnit(x2) * amplitude.y * w),
            static_cast<float>(randomUnit(x3) * amplitude.z * w)};
}

}  // namespace

QuakeFilter::QuakeFilter() : EffectBase(L"振動", EffectKind::Filter, EffectMedia::Video, L"アニメーション効果")
{
    declareOperations(kOperations);
}

QuakeFilter::~QuakeFilter() = default;

std::shared_ptr<EffectBase> QuakeFilter::create()
{
    return std::make_shared<QuakeFilter>();
}

std::unique_ptr<Media::ResourceBuffer> QuakeFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    std::int32_t q = EffectItemNumber::roundToUnit(period.getValue(context));
    if (q <= 0 || !context.object) {
        return std::move(image);
    }
    const Shake amplitude{static_cast<float>(x.getValue(context)), static_cast<float>(y.getValue(context)),
                          static_cast<float>(z.getValue(context))};
    const auto start = static_cast<std::uint32_t>(context.object->frame.start);
    const auto end = static_cast<std::uint32_t>(context.object->frame.end);
    const auto index = static_cast<std::uint32_t>(context.instanceIndex);
    // Different objects, and the parts of a divided one, shake apart.
    const std::uint32_t key = ((((end << 4) ^ index) << 4) ^ start) << 8;
    const double elapsed = context.time - context.object->frame.start;
    Shake offset;
    float weight = 1.0f;
    std::uint32_t salt = 0;
    // Without "複雑に振動" one period only; with it each half period is added at half the weight.
    do {
        const Shake s = shakeOf(elapsed, q, randomStrength.value, key ^ salt, context.layer, amplitude);
        offset.x += s.x / weight;
        offset.y += s.y / weight;
        offset.z += s.z / weight;
        weight *= 2.0f;
        salt += kSaltStep;
        q = (2 * q) >> 2;
    } while (complex.value && q > 0);
    context.view.position[0] += offset.x;
    context.view.position[1] += offset.y;
    context.view.position[2] += offset.z;
    return std::move(image);
}

}  // namespace Effect
