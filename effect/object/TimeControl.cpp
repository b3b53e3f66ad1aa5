#include "effect/object/TimeControl.h"

#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/movement/MovementLookup.h"
#include "effect/OperationTable.h"
#include "effect/object/InputMovieEffect.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"

#include <algorithm>
#include <cmath>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", true}, {"preInputAudio", true}, {"getLayerRange", true}};
constexpr OperationTable kOperations{"Effect::TimeControl", kRows};

}  // namespace

TimeControl::TimeControl()
    : EffectBase(L"時間制御(オブジェクト)", EffectKind::Control, EffectMedia::VideoAudio, L"オブジェクト制御")
{
    declareOperations(kOperations);
    filterMedia = EffectMedia::None;
}

TimeControl::~TimeControl() = default;

double TimeControl::timeAt(const Render::RenderVideoTargetObject& context, std::int32_t repeatCount,
                           std::int32_t step) const
{
    const std::int64_t s = context.object->frame.start;
    const std::int64_t length = std::int64_t(context.object->frame.end) - s;
    const std::int64_t r = context.frame - s;
    // A project file may hold a step of 0, which the item's range does not allow.
    const std::int64_t held = std::max(step, 1);
    const std::int64_t q = r - r % held;
    const std::int64_t g = s + (q * repeatCount) % (length + 1);
    const double v = position.getValueAtFrame(context, std::int32_t(g));
    const double t = v * 0.01 * double(length) + double(s);
    // The track's arithmetic leaves some whole frames a hair below themselves (a reversed
    // track over 90 frames gives 62.99999999999999 at frame 26), which the truncation to a
    // frame would turn into the frame before.
    const double whole = std::round(t);
    return std::fabs(t - whole) < 1e-9 ? whole : t;
}

void TimeControl::preInputVideo(Render::RenderVideoTargetObject& context)
{
    const double t = timeAt(context, repeat.value, frameStep.value);
    context.time = t;
    context.frame = std::int32_t(t);
}

void TimeControl::preInputAudio(Render::RenderAudioTargetObject& context)
{
    const double t = timeAt(InputMovieEffect::videoViewOf(context), repeat.value, 1);
    context.time = t;
    context.frame = std::int32_t(t);
    const Edit::Scene& scene = *context.scene;
    context.blockStart =
        std::llround(double(scene.audioRate) * t * double(scene.videoScale) / double(scene.videoRate));
}

EffectItemLayerRange& TimeControl::getLayerRange()
{
    return layerRange;
}

void TimeControl::onRegister(EffectDefine&)
{
    position.initMovement(MovementLookup::find(L"直線移動(時間制御)"));
    position.setValueCount(2);
    position.setValueAt(0.0, 0);
    position.setValueAt(100.0, 1);
}

std::shared_ptr<EffectBase> TimeControl::create()
{
    return std::make_shared<TimeControl>();
}

}  // namespace Effect
