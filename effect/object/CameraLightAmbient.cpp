/*
 * Adds a light made of a colour and a brightness, with no direction, to the frame's light list.
 * preInputVideo scales the colour at the context's time and hands the entry to
 * CameraLight::appendLight, which also keeps the shadow slots in step and ignores a context
 * without a frame.
 */
#include "effect/object/CameraLightAmbient.h"

#include "effect/OperationTable.h"
#include "effect/object/CameraLight.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", true}};
constexpr OperationTable kOperations{"Effect::CameraLightAmbient", kRows};

}  // namespace

CameraLightAmbient::CameraLightAmbient()
    : EffectBase(L"環境光(カメラ制御)", EffectKind::Filter, EffectMedia::Camera, L"カメラ制御")
{
    declareOperations(kOperations);
}

CameraLightAmbient::~CameraLightAmbient() = default;

void CameraLightAmbient::preInputVideo(Render::RenderVideoTargetObject& context)
{
    const Media::ColorF c = color.getColor(&context);
    const float k = static_cast<float>(brightness.getValue(context)) * 0.01f;
    // Type, direction and range keep the defaults of Light, so changing those defaults changes
    // this light. White at brightness 50 gives 0.5 in each of the three colour components.
    Media::RenderBuffer::Light entry;
    entry.col[0] = c.r * k;
    entry.col[1] = c.g * k;
    entry.col[2] = c.b * k;
    CameraLight::appendLight(context, entry);
}

std::shared_ptr<EffectBase> CameraLightAmbient::create()
{
    return std::make_shared<CameraLightAmbient>();
}

}  // namespace Effect
