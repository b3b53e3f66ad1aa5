/*
 * Works out the left and right gain of an audio group for one frame. controlAudio reads the volume
 * and balance items, leaves the result in leftGain and rightGain, and multiplies in the gains of
 * an enclosing group, so that group has to have run for the same frame first.
 */
#include "effect/object/GroupAudioControl.h"

#include "effect/OperationTable.h"
#include "effect/object/InputMovieEffect.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"controlAudio", true}, {"getLayerRange", true}};
constexpr OperationTable kOperations{"Effect::GroupAudioControl", kRows};

}  // namespace

GroupAudioControl::GroupAudioControl()
    : EffectBase(L"グループ制御(音声)", EffectKind::Control, EffectMedia::Audio, L"オブジェクト制御")
{
    declareOperations(kOperations);
}

GroupAudioControl::~GroupAudioControl() = default;

void GroupAudioControl::controlAudio(Render::RenderAudioTargetObject& context)
{
    const Render::RenderVideoTargetObject view = InputMovieEffect::videoViewOf(context);
    const double v = volume.getValue(view) * 0.01;
    const double b = balance.getValue(view);
    leftGain = float(v);
    rightGain = float(v);
    // Balance only lowers the side it moves away from. Volume 200 with balance -25 gives v = 2, so
    // left stays 2 and right becomes 2 * 75 * 0.01 = 1.5.
    if (b > 0.0) {
        leftGain = float(v * (100.0 - b) * 0.01);
    } else if (b < 0.0) {
        rightGain = float(v * (b + 100.0) * 0.01);
    }
    // The identity test keeps a group from multiplying in its own gains.
    if (context.group && context.group.get() != context.object.get() && !context.group->effects.list.empty()) {
        if (const auto* outer = dynamic_cast<const AudioGroupGain*>(context.group->effects.list.front().get())) {
            leftGain *= outer->leftGain;
            rightGain *= outer->rightGain;
        }
    }
}

EffectItemLayerRange& GroupAudioControl::getLayerRange()
{
    return layerRange;
}

std::shared_ptr<EffectBase> GroupAudioControl::create()
{
    return std::make_shared<GroupAudioControl>();
}

}  // namespace Effect
