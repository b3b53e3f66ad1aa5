/*
 * Takes one object of a scene through video rendering: its first effect makes a picture, the chain
 * filters it, and the second effect of the chain's first member draws it. The chain is the object
 * with the filter objects below it, then the enclosing group controls; runChain expects it to be
 * ready. While the output effect runs, object and sectionTime describe the chain's first member
 * and are put back afterwards. The matrix methods use row vectors, so the left factor applies
 * first, and combine the object's placement with its group, composite and camera. The anchor
 * passes follow the same chain but do nothing while anchors is null.
 */
#include "render/RenderVideoTargetObject.h"

#include "core/Log.h"
#include "effect/EffectBase.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/KeptPicture.h"
#include "render/RenderVideoTargetObjectControls.h"
#include "render/SectionObjects.h"
#include "render/TargetChain.h"
#include "render/VideoRenderSectionHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Render {

namespace Math = Platform::Math;

namespace {

constexpr float degreeToRadian = std::numbers::pi_v<float> / 180.0f;
constexpr double radianToDegree = 180.0 / std::numbers::pi;
const wchar_t* const kGroupControl = L"グループ制御";
const wchar_t* const kPartialFilter = L"部分フィルタ";
const wchar_t* const kExtendedColor = L"拡張色設定";

// Gives the object's first effect as the wanted type. No object, no effects and a first effect of
// another type all end in null, so callers need only one test.
template <class Transform>
Transform* transformOf(const std::shared_ptr<Edit::Object>& object)
{
    if (!object || object->effects.list.empty()) {
        return nullptr;
    }
    return dynamic_cast<Transform*>(object->effects.list.front().get());
}

// The output effect of an object: the second effect.
Effect::EffectBase* outputEffectOf(const Edit::Object& object)
{
    return object.effects.list.size() > 1 ? object.effects.list[1].get() : nullptr;
}

}  // namespace

void RenderVideoTargetObject::updateSectionTime()
{
    if (object) {
        SectionTime::update(sectionTime, *object, frame, time);
    }
}

template <class Body>
void RenderVideoTargetObject::forEachMember(Body&& body)
{
    forEachChainMember(*this, body);
}

// Runs the body with the chain's first member as the current object, then restores object and
// sectionTime, also when the body throws. Without a chain, or with an empty one, the current
// object serves as the first member, so one of the two must be there.
template <class Body>
void RenderVideoTargetObject::withFirstMember(Body&& body)
{
    const std::shared_ptr<Edit::Object> saved = object;
    const SectionTime savedTime = sectionTime;
    const std::shared_ptr<Edit::Object> first = chain && !chain->empty() ? chain->front() : object;
    // The section time belongs to the object, so it is recomputed only when the object really
    // changes.
    if (first != object) {
        object = first;
        updateSectionTime();
    }
    try {
        body(*first);
    } catch (...) {
        object = saved;
        sectionTime = savedTime;
        throw;
    }
    object = saved;
    sectionTime = savedTime;
}

void RenderVideoTargetObject::buildObjectChain(std::uint8_t media)
{
    buildChainBelow(*this, media);
}

// Walks outwards from the innermost group control and appends those that carry effects of their
// own. The chain is held by shared pointer, so a context copy that shares it sees the additions
// too.
void RenderVideoTargetObject::buildGroupChain()
{
    std::shared_ptr<Edit::Object> group = view.group;
    if (!group || scene == nullptr) {
        return;
    }
    if (!chain) {
        chain = std::make_shared<Chain>();
    }
    for (;;) {
        // The first effect is the control itself; only a second one gives the chain something to
        // run.
        if (group->effects.list.size() >= 2) {
            chain->push_back(group);
        }
        const GroupTransform* control = transformOf<GroupTransform>(group);
        const std::int32_t parentLayer = control != nullptr ? control->parentGroupLayer : -1;
        // The parent must lie on a lower layer number, which makes the walk end. A control on
        // layer 6 may name layer 3, but naming 6 or 8 stops here, as does -1.
        if (parentLayer == -1 || parentLayer >= group->layer) {
            return;
        }
        auto parentGroup = scene->getVisibleObjectAt(parentLayer, frame, Effect::EffectMedia::Video);
        // The named layer may hold nothing at this frame, or an object that is no group control;
        // the walk ends there as well.
        if (!parentGroup || !named(*parentGroup->effects.list.front(), kGroupControl)) {
            return;
        }
        group = std::move(parentGroup);
    }
}

// Gives enabled input and filter effects of the chain a turn ahead of the picture; effects of
// other kinds are left out.
void RenderVideoTargetObject::preInputVideo()
{
    forEachMember([this](Edit::Object& member) {
        for (const auto& effect : member.effects.list) {
            if ((effect->kind == Effect::EffectKind::Input || effect->kind == Effect::EffectKind::Filter) &&
                !effect->disable) {
                effect->preInputVideo(*this);
            }
        }
        return true;
    });
}

std::unique_ptr<Media::ResourceBuffer> RenderVideoTargetObject::filterVideo(
    std::unique_ptr<Media::ResourceBuffer> image, const Effect::EffectBase* startAfter)
{
    return filterChainRange(*this, std::move(image), startAfter, nullptr);
}

// Filters an image with anchors and parent set for this call only; both are restored on return and
// on an exception.
std::unique_ptr<Media::ResourceBuffer> RenderVideoTargetObject::applyFilterVideo(
    std::unique_ptr<Media::ResourceBuffer> image, const Effect::EffectBase* startAfter,
    RenderVideoTargetObject* parentContext)
{
    Anchor::AnchorList* const savedAnchors = anchors;
    RenderVideoTargetObject* const savedParent = parent;
    // Only instance 0 keeps its anchors, so an object drawn in several instances does not run the
    // anchor pass once per instance.
    if (instanceIndex != 0) {
        anchors = nullptr;
    }
    // A parent that is already set stays; parentContext only fills the gap.
    if (parent == nullptr) {
        parent = parentContext;
    }
    try {
        image = filterVideo(std::move(image), startAfter);
        // The pass gets the size after filtering, since filters may have changed it; without an
        // image there is no size to give.
        if (anchors != nullptr && image) {
            filterAnchorPass(std::int32_t(image->width), std::int32_t(image->height), startAfter);
        }
    } catch (...) {
        anchors = savedAnchors;
        parent = savedParent;
        throw;
    }
    anchors = savedAnchors;
    parent = savedParent;
    // Reported to the given context even when another parent was already set; an exception skips
    // this.
    if (parentContext != nullptr && placementChanged) {
        parentContext->placementChanged = true;
    }
    return image;
}

// Runs the anchor pass of the enabled video filters that come after startAfter, or of all of them
// when it is null.
void RenderVideoTargetObject::filterAnchorPass(std::int32_t width, std::int32_t height,
                                               const Effect::EffectBase* startAfter)
{
    if (anchors == nullptr) {
        return;
    }
    // Kept outside the member loop so that the search carries over from one member to the next.
    // With effects A, B, C and startAfter B, A is passed over, B sets the flag and is itself left
    // out, and C is the first to run. If startAfter is not in the chain, none runs.
    bool started = startAfter == nullptr;
    forEachMember([&](Edit::Object& member) {
        for (const auto& effect : member.effects.list) {
            if (!started) {
                started = effect.get() == startAfter;
                continue;
            }
            if (effect->kind == Effect::EffectKind::Filter && isVideo(effect->media) && !effect->disable) {
                effect->anchorPass(*this, width, height);
            }
        }
        return true;
    });
}

// Unlike filterAnchorPass, this asks for exactly the given media value and has no starting point.
void RenderVideoTargetObject::callFilterAnchors(std::uint8_t media, std::int32_t width, std::int32_t height)
{
    if (anchors == nullptr) {
        return;
    }
    forEachMember([&](Edit::Object& member) {
        for (const auto& effect : member.effects.list) {
            if (effect->kind == Effect::EffectKind::Filter && effect->media == media && !effect->disable) {
                effect->anchorPass(*this, width, height);
            }
        }
        return true;
    });
}

void RenderVideoTargetObject::controlVideo()
{
    forEachMember([this](Edit::Object& member) {
        for (const auto& effect : member.effects.list) {
            if (effect->kind == Effect::EffectKind::Filter && !effect->disable) {
                effect->controlVideo(*this);
            }
        }
        return true;
    });
}

// Needs an image or a vertex list, and a current object that is not a partial filter. The image is
// moved on only when the first member has an output effect; otherwise it stays with the caller.
void RenderVideoTargetObject::outputVideo(Media::RenderBuffer& target, std::unique_ptr<Media::ResourceBuffer>&& image)
{
    if ((!image && !vertexList) || !object || named(*object->effects.list.front(), kPartialFilter)) {
        return;
    }
    withFirstMember([&](Edit::Object& first) {
        if (Effect::EffectBase* output = outputEffectOf(first)) {
            output->outputVideo(*this, target, std::move(image));
        }
    });
}

// Stricter than outputVideo: an empty or absent chain ends it, with no fallback to the current
// object.
void RenderVideoTargetObject::callOutputAnchors(std::int32_t width, std::int32_t height)
{
    if (anchors == nullptr || !chain || chain->empty() || !object ||
        named(*object->effects.list.front(), kPartialFilter)) {
        return;
    }
    withFirstMember([&](Edit::Object& first) {
        if (Effect::EffectBase* output = outputEffectOf(first)) {
            output->anchorPass(*this, width, height);
        }
    });
}

// A control object answers for itself through its first effect. For others the output effect of
// the chain's first member decides, and without one the view is returned as it stands.
RenderVideoTargetObjectView RenderVideoTargetObject::getOutputView()
{
    if (object && object->effects.list.front()->kind == Effect::EffectKind::Control) {
        return object->effects.list.front()->getOutputView(*this);
    }
    RenderVideoTargetObjectView result = view;
    withFirstMember([&](Edit::Object& first) {
        if (Effect::EffectBase* output = outputEffectOf(first)) {
            result = output->getOutputView(*this);
        }
    });
    return result;
}

// Needs an object with at least one effect. An input that yields no image ends the run before
// anything is filtered or drawn.
void RenderVideoTargetObject::runChain()
{
    if (object->clipping) {
        view.camera.reset();
    }
    // Done ahead of the input, so that the first effect already sees the flag.
    checkExtendedColor();
    KeptPicture::InputSourceScope source;
    std::unique_ptr<Media::ResourceBuffer> image = object->effects.list.front()->inputVideo(*this);
    if (!image) {
        return;
    }
    // Cleared only after the input, which could still fetch the earlier image through
    // takeBeforeImage. An object whose input gives no image has returned above and leaves the
    // earlier one in place.
    if (worker != nullptr) {
        worker->lastObjectImage().reset();
    }
    image = KeptPicture::filterChain(*this, std::move(image), source.take());
    if (!image) {
        return;
    }
    // Read now, because the output may take the image while the anchor passes below still need its
    // size.
    const auto width = std::int32_t(image->width);
    const auto height = std::int32_t(image->height);
    if (view.target != nullptr) {
        outputVideo(*view.target, std::move(image));
    }
    if (!pixelExact) {
        filterAnchorPass(width, height, nullptr);
        callOutputAnchors(width, height);
    }
    // The image is still here when there was no target or the output did not take it; it is then
    // kept for takeBeforeImage.
    if (worker != nullptr && image) {
        worker->lastObjectImage() = std::move(image);
    }
}

// Only ever sets the flag, at the first enabled match; a flag that was already true stays true.
void RenderVideoTargetObject::checkExtendedColor()
{
    if (!chain) {
        return;
    }
    for (const auto& member : *chain) {
        for (const auto& effect : member->effects.list) {
            if (!effect->disable && named(*effect, kExtendedColor)) {
                extendedColor = true;
                return;
            }
        }
    }
}

// Hands over ownership, so a second call gives null until another image is stored.
std::unique_ptr<Media::ResourceBuffer> RenderVideoTargetObject::takeBeforeImage()
{
    if (worker == nullptr) {
        return nullptr;
    }
    return std::move(worker->lastObjectImage());
}

// Without a list of open sections the answer is false.
bool RenderVideoTargetObject::isInsideScene(std::int32_t sceneId) const
{
    return openScenes && std::find(openScenes->begin(), openScenes->end(), sceneId) != openScenes->end();
}

// Both ends of a frame come from the same rounded position, so neighbouring frames meet without
// gap or overlap. At 48000 Hz and 30000/1001 fps, frames 0, 1, 2 and 3 start at 0, 1602, 3203 and
// 4805, which gives counts of 1602, 1601 and 1602. The scene must be set.
RenderVideoTargetObject::FrameSampleRange RenderVideoTargetObject::getFrameSampleRange() const
{
    const std::int32_t rate = scene->audioRate;
    // Multiplying first keeps the product exact up to 2^53.
    const auto position = [&](std::int64_t f) {
        return std::int64_t(std::llround(double(rate) * double(f) * scene->videoScale / scene->videoRate));
    };
    FrameSampleRange range;
    range.rate = rate;
    range.position = position(frame);
    range.count = std::int32_t(position(std::int64_t(frame) + 1) - range.position);
    // Counted from the object's first sample; without an object it equals the scene position.
    range.relative = range.position - (object ? position(object->frame.start) : 0);
    return range;
}

// Takes degrees. The turn about Z applies first, then Y, then X; quaternionToRotation relies on
// this order.
Platform::Math::Quaternion RenderVideoTargetObject::rotationToQuaternion(float x, float y, float z)
{
    const Math::Quaternion qx = Math::rotationNormal(1.0f, 0.0f, 0.0f, x * degreeToRadian);
    const Math::Quaternion qy = Math::rotationNormal(0.0f, 1.0f, 0.0f, y * degreeToRadian);
    const Math::Quaternion qz = Math::rotationNormal(0.0f, 0.0f, 1.0f, z * degreeToRadian);
    return Math::multiply(Math::multiply(qz, qy), qx);
}

// Y comes back within ±90, so angles may differ from those put in while the rotation is the same:
// (0, 120, 0) returns as Y 60 with X and Z at a half turn.
RenderVideoTargetObject::Rotation RenderVideoTargetObject::quaternionToRotation(const Platform::Math::Quaternion& q)
{
    // In double from the normalised quaternion, so that the matrix is an exact
    // rotation and the angles stay accurate close to Y = ±90.
    double x = q.x;
    double y = q.y;
    double z = q.z;
    double w = q.w;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    // A zero quaternion is not divided; the matrix below is then the identity and the angles are
    // zero.
    if (length > 0.0) {
        x /= length;
        y /= length;
        z /= length;
        w /= length;
    }
    // Rows of the rotation matrix (row vectors): M = Rz·Ry·Rx.
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m01 = 2.0 * (x * y + z * w);
    const double m10 = 2.0 * (x * y - z * w);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m20 = 2.0 * (x * z + y * w);
    const double m21 = 2.0 * (y * z - x * w);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);

    Rotation result;
    // The length of the two entries that carry the cosine of Y, hence never negative. With it
    // atan2 stays accurate near ±90, where an arcsine of m20 would lose digits.
    const double cosY = std::hypot(m21, m22);
    if (cosY < 1e-12 || std::fabs(m20) >= 1.0) {
        // The sine of Y reached ±1: only Z ± X is defined, so X is 0.
        result.y = static_cast<float>(m20 > 0.0 ? 90.0 : -90.0);
        result.x = 0.0f;
        // With X taken as 0, Z receives the whole remaining turn: (30, 90, 20) becomes (0, 90, 50)
        // and (30, -90, 20) becomes (0, -90, -10).
        result.z = static_cast<float>(std::atan2(m01, m11) * radianToDegree);
        return result;
    }
    result.x = static_cast<float>(std::atan2(-m21, m22) * radianToDegree);
    result.y = static_cast<float>(std::atan2(m20, cosY) * radianToDegree);
    result.z = static_cast<float>(std::atan2(-m10, m00) * radianToDegree);
    return result;
}

// Moves the centre to the origin first, so scale and rotation act around it and it ends up at
// position. With centre x 10, scale 2, no rotation and position x 100, the point 10 lands at 100
// and the point 15 at 110.
Platform::Math::Matrix RenderVideoTargetObject::getLocalMatrix(const RenderVideoTargetObjectView& view)
{
    const Math::Matrix centre = Math::translation(-view.centre[0], -view.centre[1], -view.centre[2]);
    const Math::Matrix scale = Math::scaling(view.scale[0], view.scale[1], view.scale[2]);
    const Math::Matrix rotation =
        Math::rotationQuaternion(rotationToQuaternion(view.rotation[0], view.rotation[1], view.rotation[2]));
    const Math::Matrix position = Math::translation(view.position[0], view.position[1], view.position[2]);
    return Math::multiply(Math::multiply(Math::multiply(centre, scale), rotation), position);
}

// Perspective for an object without camera, group or composite. The eye stands 1024 in front of
// the plane z = 0, where one unit is one pixel: at width 1920, x = 960 lands on the edge at 1.
Platform::Math::Matrix RenderVideoTargetObject::getScreenMatrix(const RenderVideoTargetObjectView& view, float width,
                                                                float height)
{
    const float x = view.position[0];
    const float y = view.position[1];
    Math::Matrix perspective;
    perspective.m[0][0] = 2048.0f / width;
    perspective.m[1][1] = -2048.0f / height;
    perspective.m[2][2] = 0.0f;
    perspective.m[2][3] = 1.0f;
    // Together with w = z + 1024 this gives a depth of 51.2 / (z + 1024): 0.05 on the plane z = 0,
    // and larger for nearer points.
    perspective.m[3][2] = 51.2f;
    perspective.m[3][3] = 0.0f;
    // Shifting by the position before and after the perspective puts the vanishing point on the
    // object: at z = 1024 a point is drawn at half its distance from there. The shift back is
    // multiplied by w, so it survives the perspective divide.
    return Math::multiply(Math::multiply(Math::translation(-x, -y, 1024.0f), perspective),
                          Math::translation(2.0f * x / width, -2.0f * y / height, 0.0f));
}

// The target's size wins over the scene's. The last resort is 1 × 1 because getScreenMatrix
// divides by both values.
std::array<float, 2> RenderVideoTargetObject::getTargetSize(const RenderVideoTargetObjectView& view) const
{
    if (view.target != nullptr) {
        return {float(view.target->width), float(view.target->height)};
    }
    if (scene != nullptr) {
        return {float(scene->width), float(scene->height)};
    }
    return {1.0f, 1.0f};
}

// Applies the object's own placement first, then that of one parent: the composite if there is
// one, else the group.
Platform::Math::Matrix RenderVideoTargetObject::getWorldMatrix(const RenderVideoTargetObjectView& view) const
{
    const Math::Matrix local = getLocalMatrix(view);
    if (auto* composite = transformOf<CompositeTransform>(view.composite)) {
        return Math::multiply(local, composite->getWorldMatrix(*this));
    }
    if (auto* group = transformOf<GroupTransform>(view.group)) {
        return Math::multiply(local, group->getWorldMatrix(*this));
    }
    return local;
}

// A camera decides alone, and the layer matrix is then not applied. Otherwise the group comes
// ahead of the composite, the reverse of getWorldMatrix.
Platform::Math::Matrix RenderVideoTargetObject::getViewMatrix(const RenderVideoTargetObjectView& view) const
{
    if (auto* camera = transformOf<CameraTransform>(view.camera)) {
        return camera->getViewProjectionMatrix(*this);
    }
    Math::Matrix result;
    if (auto* group = transformOf<GroupTransform>(view.group)) {
        result = group->getViewMatrix(*this);
    } else if (auto* composite = transformOf<CompositeTransform>(view.composite)) {
        result = composite->getViewMatrix(*this);
    } else {
        const std::array<float, 2> size = getTargetSize(view);
        result = getScreenMatrix(view, size[0], size[1]);
    }
    if (view.layerMatrix) {
        result = Math::multiply(result, view.layerMatrix->matrix);
    }
    return result;
}

// Leaves out the object's own local matrix: it joins the parent's placement to the view, for
// points that are already placed in the parent's space.
Platform::Math::Matrix RenderVideoTargetObject::getParentViewMatrix(const RenderVideoTargetObjectView& view) const
{
    auto* camera = transformOf<CameraTransform>(view.camera);
    auto* group = transformOf<GroupTransform>(view.group);
    if (auto* composite = transformOf<CompositeTransform>(view.composite)) {
        const Math::Matrix inner = camera != nullptr ? camera->getViewProjectionMatrix(*this) : getViewMatrix(view);
        return Math::multiply(composite->getParentMatrix(*this), inner);
    }
    if (camera != nullptr) {
        const Math::Matrix matrix = camera->getViewProjectionMatrix(*this);
        return group != nullptr ? Math::multiply(group->getWorldMatrix(*this), matrix) : matrix;
    }
    if (group != nullptr) {
        return Math::multiply(group->getWorldMatrix(*this), getViewMatrix(view));
    }
    // getScreenMatrix takes only x and y from the position. Taking z off here puts points at the
    // object's own depth on the plane z = 0, so they keep their full size.
    return Math::multiply(Math::translation(0.0f, 0.0f, -view.position[2]), getViewMatrix(view));
}

// Builds an orthographic view for a light that stands at the eye plus its offset and looks back at
// the eye. The offset must have a length and must not run along the Y axis, or the view has no
// defined orientation; extent and depth must not be zero.
Platform::Math::Matrix RenderVideoTargetObject::getCameraViewMatrix(const RenderVideoTargetObjectView& view,
                                                                    const LightView& light) const
{
    Math::Vector4 eye;
    if (auto* camera = transformOf<CameraTransform>(view.camera)) {
        eye = camera->getEye(*this);
    }
    const Math::Vector4 from{eye.x + light.offset.x, eye.y + light.offset.y, eye.z + light.offset.z, 1.0f};
    const Math::Vector4 direction{-light.offset.x, -light.offset.y, -light.offset.z, 0.0f};
    const Math::Matrix look = Math::lookToLH(from, direction, {0.0f, 1.0f, 0.0f, 0.0f});
    Math::Matrix projection;
    // The extent is the full width covered: with 2000, a point 1000 to the side lands on the edge
    // at 1.
    projection.m[0][0] = 2.0f / light.extent;
    projection.m[1][1] = -2.0f / light.extent;
    // The depth range is centred on the light: with depth 4000, distances of -2000, 0 and 2000
    // become 0, 0.5 and 1.
    projection.m[2][2] = 1.0f / light.depth;
    projection.m[3][2] = 0.5f;
    return Math::multiply(look, projection);
}

// With these values getLocalMatrix gives the identity, so scale and alpha go back to 1 and not to
// 0.
void RenderVideoTargetObjectView::resetPlacement()
{
    for (int i = 0; i < 3; ++i) {
        position[i] = 0.0f;
        rotation[i] = 0.0f;
        scale[i] = 1.0f;
        centre[i] = 0.0f;
    }
    alpha = 1.0f;
}

// Gives the rotation that turns an object towards the camera. Without a camera it only undoes the
// group's rotation, and mode is not looked at.
Platform::Math::Quaternion RenderVideoTargetObjectView::getBillboardQuaternion(const RenderVideoTargetObject& context,
                                                                               std::int32_t mode) const
{
    auto* groupTransform = transformOf<GroupTransform>(group);
    auto* cameraTransform = transformOf<CameraTransform>(camera);
    if (cameraTransform == nullptr) {
        return groupTransform != nullptr ? Math::inverse(groupTransform->getRotation(context)) : Math::Quaternion{};
    }
    Math::Vector4 direction = cameraTransform->getDirection(context);
    Math::Matrix look;
    if (mode == 3 || mode == 2) {
        look = Math::lookToLH({}, direction, {0.0f, 1.0f, 0.0f, 0.0f});
        // Mode 2 keeps the Y axis as up and so ignores the camera's tilt; mode 3 adds it.
        if (mode == 3) {
            look = Math::multiply(look, Math::rotationZ(cameraTransform->getTilt(context)));
        }
    } else if (mode == 1) {
        // Without its height the direction is level, so the object turns about the vertical axis
        // only.
        direction.y = 0.0f;
        look = Math::lookToLH({}, direction, {0.0f, 1.0f, 0.0f, 0.0f});
    } else {
        System::Log::warn("Render::RenderVideoTargetObjectView::getBillboardQuaternion", "invalid billboard type");
        return {};
    }
    Math::Quaternion q = Math::quaternionRotationMatrix(look);
    if (groupTransform != nullptr) {
        // The group's rotation is applied after the object's own. Including it before the inverse
        // cancels it out, so the object ends up facing the camera whatever way the group is
        // turned.
        q = Math::multiply(groupTransform->getRotation(context), q);
    }
    return Math::inverse(q);
}

}  // namespace Render
