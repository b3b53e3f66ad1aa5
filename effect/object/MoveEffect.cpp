/*
 * Places an object by its X, Y and Z tracks and builds the handles that edit it on the preview.
 * createAnchors drives the handle pass: it stores centerAnchor, which the size checks read later,
 * then adds the handles of the current position and, for a focused object, those of the property
 * panel's section and of the points of its movement. The helpers for single points first move the
 * context to the time of their point and then take view, matrices and size flags from it, so that
 * order has to stay.
 */
#include "effect/object/MoveEffect.h"

#include <algorithm>
#include <array>

#include "core/Singleton.h"
#include "effect/EffectHooks.h"
#include "effect/OperationTable.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementBase.h"
#include "effect/movement/MovementLookup.h"
#include "effect/object/GroupControl.h"
#include "effect/object/ObjectComposite.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderVideoTargetObjectControls.h"
#include "render/VideoRenderSectionHost.h"

namespace Effect {

namespace {

namespace Math = Platform::Math;

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"getOutputView", true}, {"createAnchors", true}};

constexpr float kAxisLength = 40.0f;
// In X, Y, Z order. dragAnchor tests the same bits to decide which track an axis handle changes,
// so both sets of values must agree.
constexpr std::uint32_t kAxisFlags[3] = {4, 8, 0x10};

// The object's first effect as the control it gives, or none.
template <class Control>
Control* controlOf(const std::shared_ptr<Edit::Object>& object)
{
    // An effect of another type gives null as well, because the cast is dynamic. The pointer is
    // borrowed from the object's effect list.
    if (!object || object->effects.list.empty()) {
        return nullptr;
    }
    return dynamic_cast<Control*>(object->effects.list.front().get());
}

// The fourth component is 1 so that the translation of a matrix applies to the point.
Math::Vector4 pointOf(const float p[3])
{
    return {p[0], p[1], p[2], 1.0f};
}

std::array<Math::Vector4, 4> through(std::array<Math::Vector4, 4> corners, const Math::Matrix& matrix)
{
    for (Math::Vector4& corner : corners) {
        corner = Math::transform(corner, matrix);
    }
    return corners;
}

// The picture's rectangle upright in the parent's space (without the object's own turn and
// scale) around its position, and the matrix that shows it.
std::array<Math::Vector4, 4> uprightCorners(const Render::RenderVideoTargetObjectView& view, float width, float height,
                                            const Math::Matrix& matrix, Math::Matrix& shown)
{
    // The corners take just the translation row of the local matrix, not its turn or scale. With
    // (10, 20, 0) in that row, a corner at (-50, -25) goes to (-40, -5).
    const Math::Matrix local = Render::RenderVideoTargetObject::getLocalMatrix(view);
    std::array<Math::Vector4, 4> corners = AnchorEffectBase::rectangleCorners(width, height);
    for (Math::Vector4& corner : corners) {
        corner.x += local.m[3][0];
        corner.y += local.m[3][1];
        corner.z += local.m[3][2];
    }
    // The corners already hold the object's translation, so the local matrix has to be cancelled
    // from the front of the full one; otherwise it would be applied to them twice. This relies on
    // matrix starting with that same local matrix.
    shown = Math::multiply(Math::inverse(local), matrix);
    return corners;
}

const Edit::EditSettings* editSettings()
{
    const auto* edit = System::Singleton<Edit::EditService>::getInstance();
    return edit != nullptr ? &edit->settings : nullptr;
}

// Without the hook no object counts as shown. createAnchors has ruled out a null object before
// calling this, so two null pointers cannot match here.
bool isPropertyObject(const Render::RenderVideoTargetObject& context)
{
    const auto& shown = effectHooks().propertyObject;
    return shown && shown() == context.object.get();
}

// Without the hook the first point, index 0, is taken.
std::int32_t propertySection()
{
    const auto& section = effectHooks().currentSectionIndex;
    return section ? section() : 0;
}

// Whether the handles of objects drawn flat may snap: no camera, no composite, and no group
// or a planar one.
bool drawnFlat(const Render::RenderVideoTargetObject& context)
{
    if (context.view.camera || context.view.composite) {
        return false;
    }
    // A group whose first effect is not a GroupControl gives null here and so counts as flat too.
    const auto* control = controlOf<GroupControl>(context.view.group);
    return control == nullptr || control->planar;
}

// True when the three position tracks and the size can each be edited at any frame; an item
// without a movement counts as such. One restricted track is enough to tie the size handles to the
// object's ends.
bool anyFrameMovements(std::span<EffectItemNumber* const> position, const EffectItemNumber& size)
{
    const auto anyFrame = [](const EffectItemNumber* item) {
        return item->movement == nullptr || item->movement->anchorEditAnyFrame != 0;
    };
    return std::all_of(position.begin(), position.end(), anyFrame) && anyFrame(&size);
}

bool atObjectEnds(const Render::RenderVideoTargetObject& context)
{
    return context.object &&
           (context.frame == context.object->frame.start || context.frame == context.object->frame.end);
}

}  // namespace

const OperationTable MoveEffect::operationTable{"Effect::MoveEffect", kRows};

MoveEffect::MoveEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category)
    : AnchorEffectBase(name, kind, media, category)
{
    declareOperations(operationTable);
}

Render::RenderVideoTargetObjectView MoveEffect::getOutputView(Render::RenderVideoTargetObject& context)
{
    // A derived output that places its object its own way may not have that body yet.
    require("getOutputView");
    // Works on a copy, so the context keeps its base position and a second call does not add the
    // offset twice. A base X of 100 with a track value of 25 gives 125.
    Render::RenderVideoTargetObjectView view = context.view;
    if (positionGroup != nullptr) {
        const std::size_t count = std::min<std::size_t>(positionGroup->members.size(), 3);
        for (std::size_t i = 0; i < count; ++i) {
            view.position[i] += static_cast<float>(positionGroup->members[i]->getValue(context));
        }
    }
    return view;
}

std::span<EffectItemNumber* const> MoveEffect::pathItems()
{
    if (positionGroup == nullptr) {
        return {};
    }
    // The span looks into the group's own member list, so it must not be kept across a change to
    // that list.
    return std::span<EffectItemNumber* const>(positionGroup->members)
        .first(std::min<std::size_t>(positionGroup->members.size(), 3));
}

// Finds the point the context stands on, then checks that the size track can be edited at that
// point. Zero means the frame is shown without size handles. Needs centerAnchor from the current
// pass.
std::uint32_t MoveEffect::getSizeFlags(const Render::RenderVideoTargetObject& context)
{
    const EffectItemNumber* size = (context.object ? getSizeItem(*context.object) : sizeItem);
    if (size == nullptr || !context.object || context.placementChanged || context.noResize ||
        context.splitPicture || centerAnchor) {
        return 0;
    }
    // Points are numbered from 0 at the object's start to inner + 1 at its end: two section
    // offsets give points 0, 1, 2 and 3.
    const auto inner = static_cast<std::int32_t>(context.object->frame.sectionOffsets.size());
    std::int32_t point = 0;
    if (anyFrameMovements(pathItems(), *size)) {
        point = currentPointIndex(context);
    } else if (context.frame == context.object->frame.start) {
        point = 0;
    } else if (context.frame == context.object->frame.end) {
        point = inner + 1;
    } else {
        // Between the ends a movement that is not editable at any frame leaves no point to store a
        // size in.
        return 0;
    }
    const std::size_t count = size->points.size();
    bool sized = false;
    if (point == everyPoint) {
        // A handle that stands for every point can set the size if the track holds no more than
        // one value.
        sized = count <= 1;
    } else {
        // An inner point needs either a constant track or one value for each point. With two
        // section offsets, a track of four values can be sized at point 1, while a track of two
        // values can be sized just at points 0 and 3.
        sized = point <= 0 || point >= inner + 1 || count < 2 || count == static_cast<std::size_t>(inner) + 2;
    }
    if (!sized) {
        return 0;
    }
    // inputSizeFlags contains the bit of ownSizeFlags, so dragAnchor's zoom test accepts both; the
    // extra bit marks a size that belongs to the input.
    return size == sizeItem ? ownSizeFlags : inputSizeFlags;
}

// Coarser than getSizeFlags: it does not ask whether the size track has a value at this point.
// createSectionAnchor uses it to choose a frame over a single point, so a frame may appear with no
// size flags. Without a size item the answer depends on standing at one of the object's ends.
bool MoveEffect::canResizeHere(const Render::RenderVideoTargetObject& context)
{
    if (context.placementChanged || context.noResize || context.splitPicture || centerAnchor) {
        return false;
    }
    const EffectItemNumber* size = (context.object ? getSizeItem(*context.object) : sizeItem);
    if (size != nullptr && anyFrameMovements(pathItems(), *size)) {
        return true;
    }
    return atObjectEnds(context);
}

bool MoveEffect::sectionPosition(const Render::RenderVideoTargetObject& context, std::int32_t index, float position[3])
{
    const std::span<EffectItemNumber* const> tracks = pathItems();
    if (tracks.size() < 3 || !context.object) {
        return false;
    }
    const auto inner = static_cast<std::int32_t>(context.object->frame.sectionOffsets.size());
    // Checked before any value is read, so a point that the tracks cannot hold or do not use gets
    // no handle.
    if (!fitsSections(tracks, index, inner) || !usesPoint(tracks, index)) {
        return false;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        // A track may store fewer values than the object has points, so the point index has to be
        // translated for each track. When false is returned, position may be partly filled and
        // must not be used.
        const std::int32_t value = valueIndex(tracks[k]->points.size(), index, inner);
        if (value == invalidIndex) {
            return false;
        }
        position[k] = static_cast<float>(context.view.position[k] + tracks[k]->getPointValueDouble(value));
    }
    return true;
}

void MoveEffect::createAnchors(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height)
{
    require("createAnchors");
    if (context.anchors == nullptr || !context.object) {
        return;
    }
    const Edit::EditSettings* settings = editSettings();
    // Set before any handle is made: getSizeFlags and canResizeHere refuse sizing while it is on,
    // and the section handles and path points drop the pivot offset.
    centerAnchor = settings != nullptr && settings->displayObjectCenterAnchor != 0;
    std::uint32_t current = ownHandle;
    std::uint32_t section = sectionHandle;
    if (drawnFlat(context)) {
        current |= (context.handleOption1 ? snapFlag : 0) | (context.handleOption2 ? snapTogetherFlag : 0);
        // Section handles can snap but do not get the snap-together flag, unlike the handles of
        // the current position.
        section |= context.handleOption1 ? snapFlag : 0;
    }
    if (context.object->clipping && context.clippingButtonPending) {
        const bool shown = context.worker == nullptr || context.worker->visibleClippingObject();
        context.anchors->addButton(context.object, selfIn(context), clippingButton, shown ? 3 : 4);
    }
    // Comes first because it uses the context at the time it arrived with; the calls below move
    // the context to the times of other points.
    createPositionAnchors(context, width, height, everyPoint, current);
    const bool focused = isFocused(context);
    if (focused && isPropertyObject(context)) {
        createMoveAnchors(context, width, height, propertySection(), 0);
    }
    if (focused && anyMoves(pathItems())) {
        // The loop includes the count itself, since sections have one more end than there are
        // sections: three sections give points 0 to 3. Points without a usable position are
        // skipped inside the call.
        const std::int32_t points = context.sectionTime.count;
        for (std::int32_t i = 0; i <= points; ++i) {
            createSectionAnchor(context, width, height, i, section);
        }
        drawMovePath(context);
    }
}

// Adds the frame and the dot for the context's present time, then the group and camera markers if
// the object is focused. Needs a non-null anchor list, which createAnchors has checked.
void MoveEffect::createPositionAnchors(Render::RenderVideoTargetObject& context, std::int32_t width,
                                       std::int32_t height, std::int32_t index, std::uint32_t flags)
{
    Anchor::AnchorList& list = *context.anchors;
    const std::shared_ptr<EffectBase> self = selfIn(context);
    const Render::RenderVideoTargetObjectView view = context.getOutputView();
    const Math::Matrix matrix = worldView(context, view);
    const Math::Matrix parent = context.getParentViewMatrix(view);
    const bool focused = isFocused(context);
    // An unfocused object, or one whose position moves over time, gets the flag here, on top of
    // what the caller passed.
    if (!focused || anyMoves(pathItems())) {
        flags |= notFixedHere;
    }
    flags |= getSizeFlags(context);
    const Math::Vector4 position = pointOf(view.position);
    // With a changed placement the picture's rectangle no longer shows where the object is, so a
    // single point in the parent's space stands in for the frame.
    if (context.placementChanged) {
        Anchor::AnchorItem& item = list.addPointType9(context.object, self, index, position, parent, flags);
        item.matrix = parent;
        item.start = item.current = position;
    } else {
        Math::Matrix frameMatrix = matrix;
        const std::array<Math::Vector4, 4> corners =
            context.splitPicture ? uprightCorners(view, float(width), float(height), matrix, frameMatrix)
                                 : rectangleCorners(float(width), float(height));
        Anchor::AnchorItem& item = list.addQuad(context.object, self, index, corners, frameMatrix, flags);
        item.matrix = matrix;
        item.start = item.current = position;
    }
    // The dot takes over the snap bits but not the size bits, and dragAnchor zooms on Alt just for
    // handles that carry a size bit.
    const std::uint32_t dotFlags = (focused ? 0 : notFixedHere) | (flags & (snapFlag | snapTogetherFlag));
    Anchor::AnchorItem& dot = list.addPositionDot(context.object, self, index, position, parent, dotFlags);
    dot.matrix = parent;
    dot.start = dot.current = position;
    if (!focused) {
        return;
    }
    if (context.view.group || context.view.composite) {
        // The group's centre is its own, not moved by the offset of the focused object's layer.
        const Math::Matrix centre =
            view.layerMatrix ? Math::multiply(parent, Math::inverse(view.layerMatrix->matrix)) : parent;
        const std::array<float, 4> colour = styleColour("CenterGroup");
        list.addMarker(context.object, self, {0.0f, 0.0f, 0.0f, 1.0f}, centre, colour.data());
    }
    if (auto* camera = controlOf<Render::CameraTransform>(context.view.camera)) {
        const auto* composite = controlOf<ObjectComposite>(context.view.composite);
        // Inside a composite the marker uses the composite's position, since the object's own one
        // is relative to it. A group's world matrix is then applied on top, and w is set back to 1
        // before the camera gets the point.
        Math::Vector4 marker = composite != nullptr ? pointOf(composite->position) : position;
        if (auto* group = controlOf<Render::GroupTransform>(context.view.group)) {
            marker = Math::transform(marker, group->getWorldMatrix(context));
        }
        marker.w = 1.0f;
        camera->setMarker(context, marker);
    }
}

void MoveEffect::createSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t width,
                                     std::int32_t height, std::int32_t index, std::uint32_t flags)
{
    float position[3];
    // Leaves before moveTo, so a point without a handle does not change the context's time.
    if (!sectionPosition(context, index, position)) {
        return;
    }
    // Has to precede getOutputView, getSizeFlags and canResizeHere, which read the context's time.
    moveTo(context, pointFrame(context.object->frame, index));
    Render::RenderVideoTargetObjectView view = context.getOutputView();
    if (centerAnchor) {
        // A zero pivot puts the handle on the picture's centre.
        std::fill(view.centre, view.centre + 3, 0.0f);
    }
    // The stored values replace the position the movement yields at that time, so the handle sits
    // on what a drag will change.
    std::copy(position, position + 3, view.position);
    flags |= getSizeFlags(context);
    Anchor::AnchorList& list = *context.anchors;
    const std::shared_ptr<EffectBase> self = selfIn(context);
    const Math::Matrix parent = context.getParentViewMatrix(view);
    const Math::Matrix matrix = worldView(context, view);
    const Math::Vector4 at = pointOf(view.position);
    Anchor::AnchorItem* item = nullptr;
    // Four cases in order: a changed placement gives a point in the parent's space, a sizable
    // point a full frame, a split picture an upright frame, and the rest a point at the picture's
    // origin.
    if (context.placementChanged) {
        item = &list.addPointType9(context.object, self, index, at, parent, flags);
    } else if (canResizeHere(context)) {
        item = &list.addQuad(context.object, self, index, rectangleCorners(float(width), float(height)), matrix, flags);
    } else if (context.splitPicture) {
        Math::Matrix shown;
        const std::array<Math::Vector4, 4> corners = uprightCorners(view, float(width), float(height), matrix, shown);
        item = &list.addQuad(context.object, self, index, corners, shown, flags);
    } else {
        item = &list.addPointType9(context.object, self, index, {0.0f, 0.0f, 0.0f, 1.0f}, matrix, flags);
    }
    // Whatever matrix the handle is shown with, its start and current positions are in the
    // parent's space, where the position tracks are added.
    item->matrix = parent;
    item->start = item->current = at;
}

void MoveEffect::createMoveAnchors(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height,
                                   std::int32_t section, std::uint32_t flags)
{
    float p[3];
    if (!sectionPosition(context, section, p)) {
        return;
    }
    moveTo(context, pointFrame(context.object->frame, section));
    Render::RenderVideoTargetObjectView view = context.getOutputView();
    std::copy(p, p + 3, view.position);
    const Math::Matrix parent = context.getParentViewMatrix(view);
    // Taken after moveTo, from the context at the section's time; the handles below carry this
    // index and not the section number.
    const std::int32_t index = currentPointIndex(context);
    const std::shared_ptr<EffectBase> self = selfIn(context);
    Anchor::AnchorList& list = *context.anchors;
    const Math::Vector4 origin = pointOf(p);
    if (context.view.camera && !context.view.composite) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            Math::Vector4 direction;
            (&direction.x)[axis] = 1.0f;
            // The segment runs towards the negative side: from (10, 20, 0) the X segment ends at
            // (-30, 20, 0).
            Math::Vector4 end = origin;
            (&end.x)[axis] -= kAxisLength;
            list.addSegment(context.object, self, index, origin, end, direction, parent, origin,
                            flags | kAxisFlags[axis]);
        }
    }
    EffectItemNumber* size = (context.object ? getSizeItem(*context.object) : sizeItem);
    if (size == nullptr || getSizeFlags(context) == 0 || !context.object) {
        return;
    }
    const auto inner = static_cast<std::int32_t>(context.object->frame.sectionOffsets.size());
    // Without a stored size value at this point the edges would have nothing to change.
    if (valueIndex(size->points.size(), index, inner) == invalidIndex) {
        return;
    }
    // The picture of an input sized by its own "サイズ" already has that size: only the effect's
    // own size scales it further, as the drawing does.
    const float scale = sizeItem != nullptr ? static_cast<float>(sizeItem->getValue(context) * 0.01) : 1.0f;
    // Applied from the inside out: the pivot goes to the origin, then come scale, turn and
    // position. With no pivot offset or turn, a size of 200 takes the corner (50, 25) to (100,
    // 50), and a position of (10, 20) then to (110, 70).
    const Math::Matrix local = Math::multiply(
        Math::multiply(Math::multiply(Math::translation(-view.centre[0], -view.centre[1], -view.centre[2]),
                                      Math::scaling(scale, scale, scale)),
                       Math::rotationQuaternion(Render::RenderVideoTargetObject::rotationToQuaternion(
                           view.rotation[0], view.rotation[1], view.rotation[2]))),
        Math::translation(p[0], p[1], p[2]));
    // inputSizeEdge marks a size held by the input, and rotatingEdge lets an Alt drag on the edge
    // turn the object, so it is set just when a rotation item exists.
    std::uint32_t edgeFlags = flags;
    if (size != sizeItem) {
        edgeFlags |= inputSizeEdge;
    }
    if (rotationItem != nullptr) {
        edgeFlags |= rotatingEdge;
    }
    // The corner handles take the corners round from (-w/2, -h/2).
    const std::array<Math::Vector4, 4> frame = rectangleCorners(float(width), float(height));
    // The corners have passed through local, so they lie in the parent's space like origin, and
    // the parent matrix serves both.
    list.addFrameEdges(context.object, self, index, through({frame[1], frame[2], frame[3], frame[0]}, local), origin,
                       parent, edgeFlags);
}

// Leaves the context at the given time. With a changed placement the pivot itself is transformed,
// otherwise the origin; with centerAnchor on, the pivot is zero and both give the same point.
Math::Vector4 MoveEffect::getAnchorPathPoint(Render::RenderVideoTargetObject& context, double position)
{
    moveTo(context, position);
    Render::RenderVideoTargetObjectView view = context.getOutputView();
    if (centerAnchor) {
        std::fill(view.centre, view.centre + 3, 0.0f);
    }
    const Math::Matrix matrix = worldView(context, view);
    if (context.placementChanged) {
        return Math::transform({view.centre[0], view.centre[1], view.centre[2], 1.0f}, matrix);
    }
    return Math::transform({0.0f, 0.0f, 0.0f, 1.0f}, matrix);
}

}  // namespace Effect
