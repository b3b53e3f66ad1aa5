/*
 * Turns the angles, colour and brightness items, read at the context's time, into one light entry
 * and queues it on the frame being drawn. preInputVideo gathers the values, entryFor does the
 * arithmetic without touching any object, and appendLight stores the result. The ambient light
 * shares appendLight, so both kinds land in the same list. The shadow check picks the entry's type
 * and also decides whether the shadow range has a row.
 */
#include "effect/object/CameraLight.h"

#include <algorithm>

#include "effect/EffectEvent.h"
#include "effect/OperationTable.h"
#include "effect/object/MediaInputFetch.h"
#include "platform/math/Matrix.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", true}, {"onEffectEvent", true}, {"updateItemVisibility", true}
};
constexpr OperationTable kOperations{"Effect::CameraLight", kRows};

// Degrees to radians in single precision, as the angles always were converted.
constexpr float kDegree = 0.017453292f;

}  // namespace

CameraLight::CameraLight() : EffectBase(L"並行光源(カメラ制御)", EffectKind::Filter, EffectMedia::Camera, L"カメラ制御")
{
    declareOperations(kOperations);
    shadow.notifyChange = true;
}

CameraLight::~CameraLight() = default;

Media::RenderBuffer::Light CameraLight::entryFor(float latitude, float longitude, float tilt, float brightness,
                                                 const float colour[3], bool shadow, std::int32_t range)
{
    namespace Math = Platform::Math;
    // The order of the three rotations matters: swapping them changes the direction for the same
    // angles. With every angle at 0 the turn is the identity and the direction stays (0, 0, -1).
    Math::Matrix turn = Math::multiply(Math::rotationX(-latitude * kDegree), Math::rotationY(-longitude * kDegree));
    turn = Math::multiply(turn, Math::rotationZ(tilt * kDegree));
    const Math::Vector4 direction = Math::normalize3(Math::transform({0.0f, 0.0f, -1.0f, 1.0f}, turn));
    const float k = brightness * 0.01f;
    Media::RenderBuffer::Light entry;
    entry.type = shadow ? 2 : 1;
    entry.pos[0] = direction.x;
    entry.pos[1] = direction.y;
    entry.pos[2] = direction.z;
    for (int c = 0; c < 3; ++c) {
        entry.col[c] = colour[c] * k;
    }
    // The fourth component is what brightness leaves over from 1: 50 gives k = 0.5 and 0.5 here,
    // while 200 gives k = 2 and is held at 0 instead of going to -1.
    entry.col[3] = std::max(0.0f, 1.0f - k);
    entry.range = static_cast<float>(range);
    entry.depth = static_cast<float>(range);
    return entry;
}

void CameraLight::appendLight(Render::RenderVideoTargetObject& context, const Media::RenderBuffer::Light& entry)
{
    Media::RenderBuffer* frame = context.view.target;
    if (frame == nullptr) {
        return;
    }
    // Both lists grow together, so that a light and its shadow slot keep the same index; pushing
    // to one alone would shift later pairs.
    frame->lights.push_back(entry);
    frame->shadowBuffers.emplace_back();
}

void CameraLight::preInputVideo(Render::RenderVideoTargetObject& context)
{
    const Media::ColorF c = color.getColor(&context);
    const float colour[3] = {c.r, c.g, c.b};
    appendLight(context, entryFor(static_cast<float>(latitude.getValue(context)),
                                  static_cast<float>(longitude.getValue(context)),
                                  static_cast<float>(tilt.getValue(context)),
                                  static_cast<float>(brightness.getValue(context)), colour, shadow.value,
                                  shadowRange.value));
}

bool CameraLight::onEffectEvent(EffectEvent& event)
{
    if (event.kind != 1) {
        return false;
    }
    MediaInputFetch::markRowsChanged(event);
    return true;
}

void CameraLight::updateItemVisibility()
{
    // The range is without effect on an entry of type 1, so its row follows the check.
    shadowRange.hasRow = shadow.value;
}

std::shared_ptr<EffectBase> CameraLight::create()
{
    return std::make_shared<CameraLight>();
}

}  // namespace Effect
