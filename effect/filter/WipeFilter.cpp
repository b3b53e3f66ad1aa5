/*
 * Wipes an object in and out by multiplying its picture with a transition mask. The time since the
 * start and the time to the end give a progress from 0 to 1, which selects how far the mask has
 * opened. The mask is blended onto the input buffer itself, and that same buffer is returned on
 * every path.
 */
#include "effect/filter/WipeFilter.h"

#include <algorithm>

#include "core/Singleton.h"
#include "effect/OperationTable.h"
#include "effect/filter/FadeFilter.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::WipeFilter", kRows};

// Destination x source alpha, and destination x (1 - source alpha).
constexpr std::size_t kBlendMask = 8;
// Both values index the shared blend states, so they must follow the order of that table.
constexpr std::size_t kBlendMaskInverted = 9;

}  // namespace

WipeFilter::WipeFilter() : EffectBase(L"ワイプ", EffectKind::Filter, EffectMedia::Video, L"切り替え効果")
{
    declareOperations(kOperations);
}

WipeFilter::~WipeFilter() = default;

std::shared_ptr<EffectBase> WipeFilter::create()
{
    return std::make_shared<WipeFilter>();
}

std::unique_ptr<Media::ResourceBuffer> WipeFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    FadeFilter::PhaseTimes t{};
    if (!FadeFilter::phaseTimes(context, t)) {
        return std::move(image);
    }
    const auto in = static_cast<float>(fadeIn.getValue(context));
    const auto out = static_cast<float>(fadeOut.getValue(context));
    const auto te = static_cast<float>(t.elapsed);
    const auto tr = static_cast<float>(t.remaining);
    float v = 1.0f;
    bool invert = false;
    // A zero duration switches the phase off and also keeps the division below valid. With a
    // duration of 0.5, an elapsed time of 0.1 gives 0.2.
    if (in > 0.0f && te < in) {
        v = std::max(te / in, 0.0f);
        invert = invertIn.value;
    }
    // If v is 0.2 from the wipe in and 0.05 of 0.5 remains, q is 0.1 and wins. On a tie the wipe
    // in keeps its invert setting.
    if (out > 0.0f && tr < out) {
        const float q = std::max(tr / out, 0.0f);
        // In an overlap the smaller progress wins, with its own phase's invert check.
        if (v > q) {
            v = q;
            invert = invertOut.value;
        }
    }
    // The exact comparison works because 1.0f is assigned, not computed, when neither phase is
    // running.
    if (v == 1.0f) {
        return std::move(image);
    }
    // Pairs with the inverted blend below: progress 0.2 builds the mask for 0.8, and the blend
    // then keeps that mask's complement.
    if (invert) {
        v = 1.0f - v;
    }
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    const std::int32_t index = wipeKind.value;
    // A missing service or an index outside the transition list shows the object unmasked.
    if (resources == nullptr || index < 0 || static_cast<std::size_t>(index) >= resources->transitions.items.size()) {
        return std::move(image);
    }
    std::unique_ptr<Media::ResourceBuffer> mask = resources->transitions.items[static_cast<std::size_t>(index)].createMask(
        image->width, image->height, v, EffectItemNumber::roundToUnit(blur.getValue(context)), keepAspect.value);
    if (!mask) {
        return std::move(image);
    }
    Resource::ShaderResources& states = *resources->shaderResources;
    Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
    states.set->copyShader.draw(*image, *mask, states.blendStates.state(invert ? kBlendMaskInverted : kBlendMask));
    return std::move(image);
}

}  // namespace Effect
