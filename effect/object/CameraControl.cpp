/*
 * Runs a perspective camera over a render in two phases and keeps the results in one FrameState
 * per render section. When the view holds no camera yet, controlVideo calls setUp, which fills the
 * camera record, lets the camera effects change it and derives the matrix. With a camera in place
 * it calls finish, which applies lights, guides, transparency and the whole-frame passes. Handles,
 * guides and the getters read that state through copies made under framesMutex. The static
 * functions hold the geometry and touch no stored state.
 */
#include "effect/object/CameraControl.h"

#include <cmath>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "effect/movement/MovementLookup.h"
#include "media/ConstantBufferCommon.h"
#include "media/RenderBuffer.h"
#include "media/VertexBufferCommon.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextScope.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"
#include "render/VideoRenderSectionHost.h"

namespace Effect {

namespace Math = Platform::Math;

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"anchorPass", true}, {"controlVideo", true}, {"getLayerRange", true}, {"anchorEvent", true}
};
constexpr OperationTable kOperations{"Effect::CameraControl", kRows, &MoveEffect::operationTable};

// Degrees to radians in single precision, as the angles always were converted.
constexpr float kDegree = 0.017453292f;
// Used for an angle of 0 or less, whatever the frame height. A camera at the default z of -1024
// aiming at the origin has the origin at exactly this distance, where one world unit covers one
// pixel.
constexpr float kDefaultFocalLength = 1024.0f;
// Renders of one frame nested in each other; older sections have ended.
constexpr std::size_t kKeptSections = 8;
constexpr std::size_t kBlendOver = 0;
// Lines of each direction of the widest grid the grid dialog allows (range 100000, step 1): a
// scene file asking for more (or for a step of 0) would never finish the frame.
constexpr double kMaxGridLines = 200001.0;
constexpr float kAxisExtent = 1000000.0f;

// Copies the fourth component as stored, so callers that need a point or a visible marker set w to
// 1 themselves.
Math::Vector4 vectorOf(const float v[4])
{
    return {v[0], v[1], v[2], v[3]};
}

// Target minus eye; a target on the eye looks along +z.
Math::Vector4 viewDirection(const CameraState& state)
{
    const Math::Vector4 eye = vectorOf(state.eye);
    Math::Vector4 aim = vectorOf(state.target);
    // A zero vector would leave the view matrix no axis to look along. With eye and target both at
    // (5, 0, 0), the target becomes (5, 0, 1) and the direction (0, 0, 1).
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

CameraControl::CommonResource::CommonResource()
{
    loadFilterShader(guide, "guidePixelShader");
    Media::ConstantBufferCommon::create(color, nullptr, 16);
}

void CameraControl::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void CameraControl::shareResource(EffectBase& prototype)
{
    // The reference cast throws std::bad_cast when the prototype is another kind of effect.
    common = dynamic_cast<CameraControl&>(prototype).common;
}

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

void CameraControl::anchorPass(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height)
{
    // A camera resumed after a scene change gave its handles at its first finishing.
    if (context.anchors == nullptr || context.cameraResumed) {
        return;
    }
    createCameraAnchors(context);
    if (stateFor(context).freeView && collectsAnchors(context)) {
        createAnchorsInPlace(context, width, height);
    }
    // buildObjectChain changes the context's chain, so the caller's chain is kept and put back
    // after the camera effects have run.
    const auto saved = context.chain;
    context.buildObjectChain(EffectMedia::Camera);
    context.callFilterAnchors(EffectMedia::Camera, width, height);
    context.chain = saved;
}

void CameraControl::createCameraAnchors(Render::RenderVideoTargetObject& context)
{
    if (!collectsAnchors(context)) {
        return;
    }
    const FrameState state = stateFor(context);
    const std::shared_ptr<EffectBase> self = selfIn(context);
    Math::Vector4 eye;
    Math::Vector4 aim;
    // In free view the handle works on the scene's view that setUp stored. Otherwise eye and
    // target come from the items, not from the record, which scripts may have changed.
    if (state.freeView) {
        eye = vectorOf(state.view.eye);
        aim = vectorOf(state.view.target);
    } else {
        eye = {static_cast<float>(x.getValue(context)), static_cast<float>(y.getValue(context)),
               static_cast<float>(z.getValue(context)), 1.0f};
        aim = getTargetPosition(context);
    }
    eye.w = aim.w = 1.0f;
    Anchor::AnchorList& list = *context.anchors;
    if (isFocused(context)) {
        Math::Vector4 own = vectorOf(state.record.target);
        own.w = 1.0f;
        list.addMarker(context.object, self, own, state.matrix, nullptr);
    }
    if (context.cameraButtonPending) {
        // Button state: 0 while the free view is on, 1 when position and target can both be edited
        // at this time, 2 when either cannot.
        std::int32_t button = 0;
        if (!state.freeView) {
            button = position.isEditableAt(context) && target.isEditableAt(context) ? 1 : 2;
        }
        list.addButton(context.object, self, freeViewButton, button);
    }
    // Item values count layers from 1 and objects from 0, so a value of 3 matches layer 2. When
    // this is true, dragCameraAnchor moves the whole camera instead of turning it about the
    // target.
    const bool relative = !state.freeView && targetLayer.movement == MovementLookup::getNoMove() &&
                          static_cast<std::int32_t>(targetLayer.getPointValue(0)) - 1 == context.object->layer;
    const float dx = eye.x - aim.x;
    const float dy = eye.y - aim.y;
    const float dz = eye.z - aim.z;
    Anchor::AnchorItem& handle =
        list.addItem(15, context.object, self, currentPointIndex(context), aim, state.matrix, cameraHandle);
    handle.matrix = state.matrix;
    handle.start = handle.current = aim;
    // Slots 0 to 2 hold the target offsets, 3 to 5 the resolved target, 6 to 8 the eye in
    // spherical coordinates around it, and 9 the relative flag. dragCameraAnchor reads them by
    // number, so both sides must change together.
    handle.values[0] = static_cast<float>(targetX.getValue(context));
    handle.values[1] = static_cast<float>(targetY.getValue(context));
    handle.values[2] = static_cast<float>(targetZ.getValue(context));
    handle.values[3] = aim.x;
    handle.values[4] = aim.y;
    handle.values[5] = aim.z;
    // Polar angle from +y, azimuth from +z towards +x, then distance. An eye at (0, 0, -1024)
    // aiming at the origin gives pi/2, pi and 1024.
    handle.values[6] = std::atan2(std::sqrt(dx * dx + dz * dz), dy);
    handle.values[7] = std::atan2(dx, dz);
    handle.values[8] = std::sqrt(dx * dx + dy * dy + dz * dz);
    handle.values[9] = relative ? 1.0f : 0.0f;
}

CameraControl* CameraControl::of(const Render::RenderVideoTargetObject& context)
{
    const auto& camera = context.view.camera;
    if (!camera || camera->effects.list.empty()) {
        return nullptr;
    }
    // Only the first effect of the camera object is looked at; if it is of another type, the cast
    // gives null.
    return dynamic_cast<CameraControl*>(camera->effects.list.front().get());
}

float CameraControl::focalLength(double angle, float height)
{
    if (angle <= 0.0) {
        return kDefaultFocalLength;
    }
    // Half the height over the tangent of half the angle: 90 degrees on a frame 1080 high gives
    // 540 / tan(45 degrees) = 540.
    return (height * 0.5f) / std::tan(static_cast<float>(angle) * 0.5f * kDegree);
}

Math::Matrix CameraControl::lookToMatrix(const Math::Vector4& eye, const Math::Vector4& direction,
                                         const Math::Vector4& up)
{
    return Math::lookToLH(eye, direction, up);
}

Math::Matrix CameraControl::getViewRollMatrix(const CameraState& state)
{
    // CameraState holds the tilt in degrees, FrameState in radians. The roll comes after the view
    // matrix, so it turns the picture about the view axis and leaves the eye in place.
    const Math::Matrix roll = Math::rotationZ(state.tilt * kDegree);
    return Math::multiply(lookToMatrix(vectorOf(state.eye), viewDirection(state), vectorOf(state.up)), roll);
}

Math::Matrix CameraControl::cameraMatrix(const CameraState& state, float width, float height)
{
    const float f = state.focalLength;
    Math::Matrix projection;
    // At depth f a point divides out to 2x / width, so one world unit is one pixel there. The y
    // scale is negative because world y runs down the frame and clip y runs up.
    projection.m[0][0] = 2.0f * f / width;
    projection.m[1][1] = -2.0f * f / height;
    projection.m[2][2] = 0.0f;
    projection.m[2][3] = 1.0f;
    // View depth z goes to w, so the stored depth is f / (20z): 1 at the near plane z = f / 20,
    // falling towards 0 far away. For f = 1024 the near plane lies at 51.2. guideLineStrip relies
    // on this reversed order.
    projection.m[3][2] = f / 20.0f;
    projection.m[3][3] = 0.0f;
    return Math::multiply(getViewRollMatrix(state), projection);
}

std::array<Math::Vector4, 4> CameraControl::frustumCorners(float width, float height, const CameraState& state)
{
    const float hw = width / 2.0f;
    const float hh = height / 2.0f;
    const float f = state.focalLength;
    // The corners are laid out in view space at depth f and taken back to the world. For 1920 x
    // 1080 the first is (-960, -540, f), which projects to clip (-1, 1), the top left.
    const Math::Matrix inverse = Math::inverse(getViewRollMatrix(state));
    const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    std::array<Math::Vector4, 4> points;
    for (std::size_t i = 0; i < 4; ++i) {
        points[i] = Math::transform({corners[i][0], corners[i][1], f, 1.0f}, inverse);
    }
    return points;
}

std::array<CameraControl::Ray, 4> CameraControl::getCornerRays(float width, float height, const CameraState& state)
{
    // The view-space origin taken back to the world is the eye. Subtracting a corner from it gives
    // a ray that points from the corner to the eye.
    const Math::Vector4 origin = Math::transform({0.0f, 0.0f, 0.0f, 1.0f}, Math::inverse(getViewRollMatrix(state)));
    const std::array<Math::Vector4, 4> corners = frustumCorners(width, height, state);
    std::array<Ray, 4> rays;
    for (std::size_t i = 0; i < 4; ++i) {
        const Math::Vector4& c = corners[i];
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
    // The offsets count from the camera itself here: x = 100 with a target offset of 50 aims at
    // 150. The items are read directly because setUp calls this before it has stored the record.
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
    // setUp puts the object into view.camera, which sends the next call with this view to finish.
    if (!context.view.camera) {
        setUp(context);
    } else {
        finish(context);
    }
}

// Callers must hold framesMutex. The reference points into the vector, so adding another section
// can move or remove what it refers to.
CameraControl::FrameState& CameraControl::entryFor(const void* section)
{
    for (auto& entry : frames) {
        if (entry.first == section) {
            return entry.second;
        }
    }
    // New entries go to the back, so the front is the oldest. With eight entries kept, it is
    // dropped before a ninth is added.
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

// A section without an entry gets a default one, so a call before setUp returns default values
// instead of failing.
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
    // Stored before the chain runs, because the camera effects work on the stored record. The code
    // below reads it back from the entry, as own no longer holds their changes.
    recordFor(context) = own;

    // The camera effects below read and write the record (scripts) and announce the lights.
    const auto saved = context.chain;
    context.buildObjectChain(EffectMedia::Camera);
    context.preInputVideo();
    context.chain = saved;

    // Must be worked out before context.anchors is cleared at the end of this method, or the free
    // view would count as off.
    const bool freeView = context.anchors != nullptr && context.worker != nullptr &&
                          context.worker->inCameraFreeView() && context.scene != nullptr;
    std::lock_guard lock(framesMutex);
    FrameState& state = entryFor(context.deferredList);
    state.freeView = freeView;
    // The matrix, direction and tilt below follow the view the frame is seen through, while record
    // keeps the camera's own values for the guides and the focus point.
    state.view = freeView ? CameraState::freeViewOf(context.scene->view) : state.record;
    state.direction = viewDirection(state.view);
    state.tilt = state.view.tilt * kDegree;
    state.matrix = cameraMatrix(state.view, size[0], size[1]);
    state.marker = {};
    context.anchors = nullptr;
}

void CameraControl::finish(Render::RenderVideoTargetObject& context)
{
    Media::RenderBuffer* frame = context.view.target;
    // Lighting and the transparency step below also run for a resumed camera, unlike the guides.
    // The rays come from view, so in free view they lead to the scene's eye.
    if (frame != nullptr && !frame->lights.empty()) {
        applyLighting(context, *frame,
                      getCornerRays(float(frame->width), float(frame->height), stateFor(context).view));
    }
    if (frame != nullptr && !context.cameraResumed) {
        drawGuides(context);
    }
    if (frame != nullptr) {
        resolveTransparency(*frame);
    }
    // The guides, the depth of field and the camera effects' passes (bloom) act on the whole
    // frame: a second run after a scene change would apply them twice to what was drawn before.
    if (context.cameraResumed) {
        return;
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

// In free view this belongs to the scene's view, not to the camera's own record. getEye,
// getDirection and getTilt follow the same choice.
Math::Matrix CameraControl::getViewProjectionMatrix(const Render::RenderVideoTargetObject& context)
{
    return stateFor(context).matrix;
}

Math::Vector4 CameraControl::getEye(const Render::RenderVideoTargetObject& context)
{
    return vectorOf(stateFor(context).view.eye);
}

Math::Vector4 CameraControl::getDirection(const Render::RenderVideoTargetObject& context)
{
    return stateFor(context).direction;
}

float CameraControl::getTilt(const Render::RenderVideoTargetObject& context)
{
    return stateFor(context).tilt;
}

// A point with w above 0 makes guideLines draw axes through it. setUp clears the marker, so a
// value set before that phase is lost.
void CameraControl::setMarker(const Render::RenderVideoTargetObject& context, const Math::Vector4& point)
{
    std::lock_guard lock(framesMutex);
    entryFor(context.deferredList).marker = point;
}

Math::Vector4 CameraControl::focusPoint(const Render::RenderVideoTargetObject& context)
{
    // Taken from the camera's own record, so switching to the free view does not change the
    // fallback point.
    const CameraState record = stateFor(context).record;
    const std::array<float, 3> p =
        focusLayer.getTargetPosition(context, record.target[0], record.target[1], record.target[2]);
    return {p[0], p[1], p[2], 1.0f};
}

std::vector<CameraControl::GuideLine> CameraControl::guideLines(const Render::RenderVideoTargetObject& context)
{
    std::vector<GuideLine> lines;
    if (context.anchors == nullptr) {
        return lines;
    }
    const Edit::Scene* scene = context.scene;
    if (scene != nullptr && context.worker != nullptr && context.worker->showsCameraGrid()) {
        const float e = scene->view.gridRange;
        const float s = scene->view.gridStep;
        const std::array<float, 4> grey{0.4f, 0.4f, 0.4f, 0.8f};
        // Keeps out a step of 0, infinities and NaN, then bounds the loop. Range 100000 with step
        // 1 gives 200000 and passes; range 1000 with step 100 gives 21 positions, so 42 lines.
        if (s > 0.0f && std::isfinite(e) && std::isfinite(s) && 2.0 * double(e) / double(s) < kMaxGridLines) {
            for (float t = -e; t <= e; t += s) {
                lines.push_back({{t, 0.0f, -e, 1.0f}, {t, 0.0f, e, 1.0f}, grey, 1.0f});
                lines.push_back({{-e, 0.0f, t, 1.0f}, {e, 0.0f, t, 1.0f}, grey, 1.0f});
            }
        }
    }
    FrameState state;
    {
        // The marker change and the copy share one lock. setMarker and stateFor would lock the
        // same non-recursive mutex again, so entryFor is called directly.
        std::lock_guard lock(framesMutex);
        FrameState& entry = entryFor(context.deferredList);
        if (scene != nullptr && context.object != nullptr && scene->view.focusObject == context.object) {
            entry.marker = vectorOf(entry.record.target);
            entry.marker.w = 1.0f;
        }
        state = entry;
    }
    const Math::Vector4 m = state.marker;
    if (m.w > 0.0f) {
        lines.push_back({{-kAxisExtent, m.y, m.z, 1.0f}, {kAxisExtent, m.y, m.z, 1.0f}, {0.4f, 0.15f, 0.15f, 0.4f}, 1.5f});
        lines.push_back({{m.x, m.y, -kAxisExtent, 1.0f}, {m.x, m.y, kAxisExtent, 1.0f}, {0.15f, 0.15f, 0.4f, 0.4f}, 1.5f});
        lines.push_back({{m.x, -kAxisExtent, m.z, 1.0f}, {m.x, kAxisExtent, m.z, 1.0f}, {0.1f, 0.2f, 0.1f, 0.4f}, 1.5f});
    }
    if (state.freeView) {
        const std::array<float, 2> size = context.getTargetSize(context.view);
        // Built from record, because view is the free view itself here. Nine lines follow: eye to
        // target, the four sides of the focal rectangle, with the modulo joining corner 3 to
        // corner 0, and four edges to the eye.
        const std::array<Math::Vector4, 4> c = frustumCorners(size[0], size[1], state.record);
        const Math::Vector4 eye = vectorOf(state.record.eye);
        const std::array<float, 4> white{1.0f, 1.0f, 1.0f, 0.8f};
        lines.push_back({eye, vectorOf(state.record.target), white, 1.5f});
        for (std::size_t i = 0; i < 4; ++i) {
            lines.push_back({c[i], c[(i + 1) % 4], white, 1.0f});
        }
        for (std::size_t i = 0; i < 4; ++i) {
            lines.push_back({c[i], eye, white, 1.5f});
        }
    }
    return lines;
}

std::array<Media::XYZ_COL, 12> CameraControl::frustumTriangles(float width, float height, const CameraState& state)
{
    const std::array<Math::Vector4, 4> c = frustumCorners(width, height, state);
    const Math::Vector4 eye = vectorOf(state.eye);
    const auto vertex = [](const Math::Vector4& p, float shade) {
        return Media::XYZ_COL{p.x, p.y, p.z, shade, shade, shade, 0.3f};
    };
    // Top, right and left faces dark, the bottom light.
    const std::size_t faces[4][2] = {{0, 1}, {1, 2}, {3, 0}, {2, 3}};
    std::array<Media::XYZ_COL, 12> vertices;
    // Each face fills three vertices starting with the eye: i = 1 writes 3, 4 and 5 with the eye
    // and corners 1 and 2.
    for (std::size_t i = 0; i < 4; ++i) {
        const float shade = i == 3 ? 1.0f : 0.0f;
        vertices[3 * i] = vertex(eye, shade);
        vertices[3 * i + 1] = vertex(c[faces[i][0]], shade);
        vertices[3 * i + 2] = vertex(c[faces[i][1]], shade);
    }
    return vertices;
}

std::optional<std::array<Media::XYZ_UV, 4>> CameraControl::guideLineStrip(const Math::Vector4& a, const Math::Vector4& b,
                                                                           const Math::Matrix& matrix,
                                                                           const std::array<float, 2>& half, float width)
{
    Math::Vector4 p = Math::transform({a.x, a.y, a.z, 1.0f}, matrix);
    Math::Vector4 q = Math::transform({b.x, b.y, b.z, 1.0f}, matrix);
    // Above 0 in front of the near plane.
    const float inFrontA = p.w / p.z - 1.0f;
    const float inFrontB = q.w / q.z - 1.0f;
    // Written as "not above 0" so that a NaN counts as behind.
    if (!(inFrontA > 0.0f) && !(inFrontB > 0.0f)) {
        return std::nullopt;
    }
    if (!(inFrontA > 0.0f) || !(inFrontB > 0.0f)) {
        // With a matrix from cameraMatrix clip z is constant, so these values change linearly
        // along the line. 3 and -1 give c = 3 / 4, a cut three quarters of the way from p to q,
        // which replaces the end with the smaller value. Without it, the division by w would
        // mirror an end behind the eye.
        const float c = inFrontA / (inFrontA - inFrontB);
        const Math::Vector4 cut{p.x - (p.x - q.x) * c, p.y - (p.y - q.y) * c, p.z - (p.z - q.z) * c,
                                p.w - (p.w - q.w) * c};
        (inFrontA < inFrontB ? p : q) = cut;
    }
    p = {p.x / p.w, p.y / p.w, p.z / p.w, 1.0f};
    q = {q.x / q.w, q.y / q.w, q.z / q.w, 1.0f};
    // Scaling by half the frame turns clip units into pixels before the perpendicular is taken,
    // and the division turns them back, so the width doesn't depend on the line's slope. On 1920 x
    // 1080 a horizontal line of width 1.5 gets ky = 1.5 / 540, or 1.5 pixels to either side.
    const Math::Vector4 along = Math::normalize3({(q.x - p.x) * half[0], (q.y - p.y) * half[1], 0.0f, 0.0f});
    const float kx = width * -along.y / half[0];
    const float ky = width * along.x / half[1];
    return std::array<Media::XYZ_UV, 4>{{{p.x - kx, p.y - ky, p.z, 0.0f, 0.0f, 1.0f, 1.0f},
                                         {p.x + kx, p.y + ky, p.z, 0.0f, 1.0f, 1.0f, 1.0f},
                                         {q.x - kx, q.y - ky, q.z, 1.0f, 0.0f, 1.0f, 1.0f},
                                         {q.x + kx, q.y + ky, q.z, 1.0f, 1.0f, 1.0f, 1.0f}}};
}

void CameraControl::drawGuideLine(const Math::Vector4& a, const Math::Vector4& b, const Math::Matrix& matrix,
                                  const std::array<float, 2>& half, float width)
{
    const auto strip = guideLineStrip(a, b, matrix, half, width);
    if (!strip) {
        return;
    }
    Media::VertexBufferCommon line(4, Platform::Gpu::kTopologyTriangleStrip, sizeof(Media::XYZ_UV));
    line.create(strip->data(), 4, sizeof(Media::XYZ_UV));
    Media::Direct3DService::Get().drawVertexBuffer(line);
}

void CameraControl::drawGuides(Render::RenderVideoTargetObject& context)
{
    Media::RenderBuffer* frame = context.view.target;
    const std::vector<GuideLine> lines = guideLines(context);
    // Leaving here means a render without guides doesn't need the shared shader that is required
    // next.
    if (frame == nullptr || lines.empty()) {
        return;
    }
    requireFilterResource(common.get(), "Effect::CameraControl::drawGuides");
    const FrameState state = stateFor(context);
    const float width = static_cast<float>(frame->width);
    const float height = static_cast<float>(frame->height);
    const std::array<float, 2> half{width / 2.0f, height / 2.0f};
    auto& d3d = Media::Direct3DService::Get();
    auto& resources = Resource::ShaderResources::get();
    auto& line = resources.set->lineVertexShader;
    Platform::Gpu::ContextScope scope(*d3d.device);
    auto& gpu = *d3d.context;
    bindDepthTargets(*frame);
    d3d.bindBlendState(resources.blendStates.state(kBlendOver), nullptr);
    d3d.bindRasterizerState(resources.rasterizerStates.state(0));
    d3d.bindVertexShader(line.shader);
    gpu.iaSetInputLayout(line.inputLayout);
    d3d.bindPixelShader(common->guide.shader);
    gpu.psSetConstantBuffer(0, common->color);
    for (const GuideLine& guide : lines) {
        // One buffer serves all lines, so each colour has to be uploaded before its own draw.
        gpu.updateSubresource(common->color, guide.color.data());
        drawGuideLine(guide.a, guide.b, state.matrix, half, guide.width);
    }
    if (state.freeView) {
        const std::array<Media::XYZ_COL, 12> faces = frustumTriangles(width, height, state.record);
        drawColoredTriangles(state.matrix, faces.data(), static_cast<std::uint32_t>(faces.size()));
    }
    // Direct3D does not let a resource be render target and shader input at once, so unbinding the
    // frame lets a later pass read it.
    gpu.iaSetVertexBuffer(nullptr, 0, 0);
    gpu.psSetConstantBuffer(0, nullptr);
    gpu.vsSetConstantBuffer(0, nullptr);
    gpu.setRenderTarget(nullptr);
}

}  // namespace Effect
