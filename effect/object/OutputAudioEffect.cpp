/*
 * Turns volume and balance items into left and right gains and adds a sound to the output with
 * them. mixWithVolume first multiplies the items into the object gains kept in the context, then
 * mixAudio joins those with the group's and the layer's gains for one mix.
 */
#include "effect/object/OutputAudioEffect.h"

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "media/AudioBuffer.h"
#include "project/Object.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

// Only these six fields are carried over; the rest of the video context keeps its defaults.
double OutputAudioEffect::valueAt(const EffectItemNumber& item, const Render::RenderAudioTargetObject& context)
{
    Render::RenderVideoTargetObject common;
    common.scene = context.scene;
    common.layer = context.layer;
    common.frame = context.frame;
    common.time = context.time;
    common.object = context.object;
    common.sectionTime = context.sectionTime;
    return item.getValue(common);
}

OutputAudioEffect::~OutputAudioEffect() = default;

void OutputAudioEffect::applyVolume(Render::RenderAudioTargetObject& context, const EffectItemNumber& volume,
                                    const EffectItemNumber& balance)
{
    // The gains are multiplied in place, so a second call on the same context would apply the
    // items twice. Volume 50 with balance 25 turns gains of 1 into 0.375 left and 0.5 right.
    const float v = static_cast<float>(valueAt(volume, context)) * 0.01f;
    context.objectGainLeft *= v;
    context.objectGainRight *= v;
    const float b = static_cast<float>(valueAt(balance, context)) * 0.01f;
    if (b > 0.0f) {
        context.objectGainLeft *= 1.0f - b;
    } else if (b < 0.0f) {
        context.objectGainRight *= 1.0f + b;
    }
}

void OutputAudioEffect::mixWithVolume(Render::RenderAudioTargetObject& context, Media::AudioBuffer& output,
                                      const Media::AudioBuffer* source, const EffectItemNumber& volume,
                                      const EffectItemNumber& balance)
{
    if (source == nullptr) {
        return;
    }
    applyVolume(context, volume, balance);
    mixAudio(context, output, *source);
}

void OutputAudioEffect::mixAudio(Render::RenderAudioTargetObject& context, Media::AudioBuffer& output,
                                 const Media::AudioBuffer& source)
{
    // Local copies keep the group's and layer's factors out of the context.
    float left = context.objectGainLeft;
    float right = context.objectGainRight;
    if (context.group && !context.group->effects.list.empty()) {
        if (auto* gains = dynamic_cast<Render::AudioGroupGain*>(context.group->effects.list.front().get())) {
            left *= gains->leftGain;
            right *= gains->rightGain;
        }
    }
    if (context.layerVolume) {
        left *= context.layerVolume->left;
        right *= context.layerVolume->right;
    }
    output.mix(source, left, right);
}

}  // namespace Effect
