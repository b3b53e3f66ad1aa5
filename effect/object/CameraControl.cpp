#include "effect/object/CameraControl.h"

#include <cmath>

#include "effect/OperationTable.h"
#include "effect/movement/MovementLookup.h"
#include "media/RenderBuffer.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace Math = Platform::Math;

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"anchorPass", false}, {"controlVideo", true}, {"getLayerRange", true}, {"anchorEvent", false}
};
constexpr OperationTable kOperations{"Effect::CameraControl", kRows, &MoveEffect::operationTable};

// Degrees to radians in single precision, as the angles always were converted.
constexpr float kDegree = 0.017453292f;
constexpr float kDefaultFocalLength = 1024.0f;
// Renders of one frame nested in each other; older sections have ended.
constexpr std::size_t kKeptSections = 8;

Math::Vector4 vectorOf(const float v[4])
{
    return {v[0], v[1], v[2], v[3]};
}

// Target minus eye; a target on the eye looks along +z.
Math::Vector4 viewDirection(const CameraState& state)
{
    const Math::Vector4 eye = vectorOf(state.eye);
    Math::Vector4 aim = vectorOf(state.target);
    if (aim.x == eye.x && aim.y == eye.y && aim.z == eye.z) {
        aim.z += 1.0f;
    }
    return {aim.x - eye.x, aim.y - eye.y, aim.z - eye.z, 0.0f};
}

}  // namespace

CameraControl::CameraControl() : MoveEffect(L"カメラ制御", EffectKind::Control, EffectMedia::Video, L"オブジェクト制御")
{
    declareOperations(kOperations);
    filterMedia = EffectMedia::Camera;
    positionGroup = &position;
}

CameraControl::~CameraControl() = default;

EffectItemLayerRange& CameraControl::getLayerRange()
{
    return layerRange;
}

std::shared_ptr<EffectBase> CameraControl::create()
{
    return std::make_shared<CameraControl>();
}

Render::RenderVideoTargetObjectView CameraControl::getOutputView(Render::RenderVideoTargetObject& context)
{
    return MoveEffect::getOutputView(context);
}

CameraControl* CameraControl::of(const Render::RenderVideoTargetObject& context)
{
    const auto& camera = context.view.camera;
    if (!camera || camera->effects.list.empty()) {
        return nullptr;
    }
    return dynamic_cast<CameraControl*>(camera->effects.list.front().get());
}

float CameraControl::focalLength(double angle, float height)
{
    if (angle <= 0.0) {
        return kDefaultFocalLength;
    }
    return (height * 0.5f) / std::tan(static_cast<float>(angle) * 0.5f * kDegree);
}

Math::Matrix CameraControl::lookToMatrix(const Math::Vector4& eye, const Math::Vector4& direction,
                                         const Math::Vector4& up)
{
    return Math::lookToLH(eye, direction, up);
}

Math::Matrix CameraControl::getViewRollMatrix(const CameraState& state)
{
    const Math::Matrix roll = Math::rotationZ(state.tilt * kDegree);
    return Math::multiply(lookToMatrix(vectorOf(state.eye), viewDirection(state), vectorOf(state.up)), roll);
}

Math::Matrix CameraControl::cameraMatrix(const CameraState& state, float width, float height)
{
    const float f = state.focalLength;
    Math::Matrix projection;
    projection.m[0][0] = 2.0f * f / width;
    projection.m[1][1] = -2.0f * f / height;
    projection.m[2][2] = 0.0f;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = f / 20.0f;
    projection.m[3][3] = 0.0f;
    return Math::multiply(getViewRollMatrix(state), projection);
}

std::array<CameraControl::Ray, 4> CameraControl::getCornerRays(float width, float height, const CameraState& state)
{
    const float hw = width / 2.0f;
    const float hh = height / 2.0f;
    const float f = state.focalLength;
    const Math::Matrix inverse = Math::inverse(getViewRollMatrix(state));
    const Math::Vector4 origin = Math::transform({0.0f, 0.0f, 0.0f, 1.0f}, inverse);
    const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    std::array<Ray, 4> rays;
    for (std::size_t i = 0; i < 4; ++i) {
        const Math::Vector4 c = Math::transform({corners[i][0], corners[i][1], f, 1.0f}, inverse);
        const Math::Vector4 ray = Math::normalize3({origin.x - c.x, origin.y - c.y, origin.z - c.z, 0.0f});
        rays[i] = {ray.x, ray.y, ray.z};
    }
    return rays;
}

Math::Vector4 CameraControl::getTargetPosition(const Render::RenderVideoTargetObject& context)
{
    const float offsetX = static_cast<float>(targetX.getValue(context));
    const float offsetY = static_cast<float>(targetY.getValue(context));
    const float offsetZ = static_cast<float>(targetZ.getValue(context));
    const bool fixed = targetLayer.movement == MovementLookup::getNoMove();
    if (fixed && context.object && static_cast<std::int32_t>(targetLayer.getPointValue(0)) - 1 == context.object->layer) {
        return {static_cast<float>(x.getValue(context)) + offsetX, static_cast<float>(y.getValue(context)) + offsetY,
                static_cast<float>(z.getValue(context)) + offsetZ, 1.0f};
    }
    const std::array<float, 3> p = targetLayer.getTargetPosition(context, 0.0f, 0.0f, 0.0f);
    return {p[0] + offsetX, p[1] + offsetY, p[2] + offsetZ, 1.0f};
}

void CameraControl::controlVideo(Render::RenderVideoTargetObject& context)
{
    context.view.group.reset();
    if (!context.view.camera) {
        setUp(context);
    } else {
        finish(context);
    }
}

CameraControl::FrameState& CameraControl::entryFor(const void* section)
{
    for (auto& entry : frames) {
        if (entry.first == section) {
            return entry.second;
        }
    }
    if (frames.size() >= kKeptSections) {
        frames.erase(frames.begin());
    }
    return frames.emplace_back(section, FrameState{}).second;
}

CameraState& CameraControl::recordFor(const Render::RenderVideoTargetObject& context)
{
    std::lock_guard lock(framesMutex);
    return entryFor(context.deferredList).record;
}

CameraControl::FrameState CameraControl::stateFor(const Render::RenderVideoTargetObject& context)
{
    std::lock_guard lock(framesMutex);
    return entryFor(context.deferredList);
}

void CameraControl::setUp(Render::RenderVideoTargetObject& context)
{
    context.view.camera = context.object;
    const std::array<float, 2> size = context.getTargetSize(context.view);
    CameraState own;
    own.eye[0] = static_cast<float>(x.getValue(context));
    own.eye[1] = static_cast<float>(y.getValue(context));
    own.eye[2] = static_cast<float>(z.getValue(context));
    const Math::Vector4 aim = getTargetPosition(context);
    own.target[0] = aim.x;
    own.target[1] = aim.y;
    own.target[2] = aim.z;
    own.focalLength = focalLength(viewAngle.getValue(context), size[1]);
    own.tilt = static_cast<float>(tilt.getValue(context));
    recordFor(context) = own;

    // The camera effects below read and write the record (scripts) and announce the lights.
    const auto saved = context.chain;
    context.buildObjectChain(EffectMedia::Camera);
    context.preInputVideo();
    context.chain = saved;

    std::lock_guard lock(framesMutex);
    FrameState& state = entryFor(context.deferredList);
    state.direction = viewDirection(state.record);
    state.tilt = state.record.tilt * kDegree;
    state.matrix = cameraMatrix(state.record, size[0], size[1]);
    context.anchors = nullptr;
}

void CameraControl::finish(Render::RenderVideoTargetObject& context)
{
    Media::RenderBuffer* frame = context.view.target;
    if (frame != nullptr && !frame->lights.empty()) {
        applyLighting(context, *frame,
                      getCornerRays(float(frame->width), float(frame->height), stateFor(context).record));
    }
    if (frame != nullptr) {
        resolveTransparency(*frame);
    }
    const double blur = depthOfField.getValue(context);
    if (frame != nullptr && blur > 0.0) {
        applyDepthOfField(context, static_cast<float>(blur));
    }
    const auto saved = context.chain;
    context.buildObjectChain(EffectMedia::Camera);
    context.controlVideo();
    context.chain = saved;
}

Math::Matrix CameraControl::getViewProjectionMatrix(const Render::RenderVideoTargetObject& context)
{
    return stateFor(context).matrix;
}

Math::Vector4 CameraControl::getEye(const Render::RenderVideoTargetObject& context)
{
    return vectorOf(stateFor(context).record.eye);
}

Math::Vector4 CameraControl::getDirection(const Render::RenderVideoTargetObject& context)
{
    return stateFor(context).direction;
}

float CameraControl::getTilt(const Render::RenderVideoTargetObject& context)
{
    return stateFor(context).tilt;
}

Math::Vector4 CameraControl::focusPoint(const Render::RenderVideoTargetObject& context)
{
    const CameraState record = stateFor(context).record;
    const std::array<float, 3> p =
        focusLayer.getTargetPosition(context, record.target[0], record.target[1], record.target[2]);
    return {p[0], p[1], p[2], 1.0f};
}

}  // namespace Effect
