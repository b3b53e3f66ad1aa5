/*
 * Shows a 2D point, held by two number items, as a handle on the canvas, with section handles and
 * a path while the point moves on the focused object. createAnchors drives the work: it places the
 * current handle, then the section handles, then the path. The two items are looked up on first
 * use by pathItems and kept in point, which the other methods read directly, so pathItems must
 * have returned a non-empty span before point is dereferenced. Points are formed in the object's
 * plane at z 0 and paired with the world-view matrix of the same time.
 */
#include "effect/object/MoveXYAnchorEffect.h"

#include "effect/OperationTable.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "project/Object.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"createAnchors", true}, {"anchorEvent", true}};

}  // namespace

const OperationTable MoveXYAnchorEffect::operationTable{"Effect::MoveXYAnchorEffect", kRows};

MoveXYAnchorEffect::MoveXYAnchorEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media,
                                       const wchar_t* category)
    : AnchorEffectBase(name, kind, media, category)
{
    declareOperations(operationTable);
}

// The search stops at the first group with two or more members and the result is kept, so later
// changes to items are not noticed. A failed search is repeated on the next call. The returned
// span refers to the member array and must not outlive this effect.
std::span<EffectItemNumber* const> MoveXYAnchorEffect::pathItems()
{
    // The items are members of the derived class, complete only after its constructor.
    for (std::size_t i = 0; point[0] == nullptr && i < items.size(); ++i) {
        const auto* group = dynamic_cast<const EffectItemNumberGroup*>(items[i]);
        if (group != nullptr && group->members.size() >= 2) {
            point = {group->members[0], group->members[1]};
        }
    }
    if (point[0] == nullptr) {
        return {};
    }
    return point;
}

void MoveXYAnchorEffect::createAnchors(Render::RenderVideoTargetObject& context, std::int32_t, std::int32_t)
{
    require("createAnchors");
    if (pathItems().empty()) {
        return;
    }
    // The current handle has to come first: setSectionAnchor moves the context to another time,
    // and currentPoint and the matrix would then belong to that section.
    setCurrentAnchor(context, everyPoint, 0);
    if (isFocused(context) && anyMoves(pathItems())) {
        // The end is inclusive, so a count of 2 gives handles 0, 1 and 2.
        for (std::int32_t i = 0; i <= context.sectionTime.count; ++i) {
            setSectionAnchor(context, i, sectionHandle);
        }
        drawMovePath(context);
    }
}

Platform::Math::Vector4 MoveXYAnchorEffect::currentPoint(const Render::RenderVideoTargetObject& context)
{
    return {static_cast<float>(point[0]->getValue(context)), static_cast<float>(point[1]->getValue(context)), 0.0f,
            1.0f};
}

std::uint32_t MoveXYAnchorEffect::currentFlags(const Render::RenderVideoTargetObject& context, std::uint32_t flags)
{
    // notFixedHere stays clear only when the object is focused and neither item moves.
    if (!isFocused(context) || anyMoves(pathItems())) {
        flags |= notFixedHere;
    }
    if (kind != EffectKind::Filter) {
        flags |= ownHandle;
    }
    return flags;
}

// Writes at only when it returns true. A true result also tells setSectionAnchor that the anchor
// list and the object exist.
bool MoveXYAnchorEffect::sectionPoint(const Render::RenderVideoTargetObject& context, std::int32_t index,
                                      Platform::Math::Vector4& at)
{
    if (context.anchors == nullptr || !context.object || pathItems().empty()) {
        return false;
    }
    const auto inner = static_cast<std::int32_t>(context.object->frame.sectionOffsets.size());
    if (!fitsSections(pathItems(), index, inner)) {
        return false;
    }
    // The two items can hold different numbers of points, so the same section may map to a
    // different index in each.
    const std::int32_t ix = valueIndex(point[0]->points.size(), index, inner);
    const std::int32_t iy = valueIndex(point[1]->points.size(), index, inner);
    if (ix == invalidIndex || iy == invalidIndex || !usesPoint(pathItems(), index)) {
        return false;
    }
    at = {static_cast<float>(point[0]->getPointValueDouble(ix)), static_cast<float>(point[1]->getPointValueDouble(iy)),
          0.0f, 1.0f};
    return true;
}

void MoveXYAnchorEffect::setCurrentAnchor(Render::RenderVideoTargetObject& context, std::int32_t index,
                                          std::uint32_t flags)
{
    // The pathItems call also fills point, which currentPoint reads without a test.
    if (context.anchors == nullptr || pathItems().empty()) {
        return;
    }
    const Platform::Math::Vector4 at = currentPoint(context);
    const Platform::Math::Matrix matrix = worldView(context, context.getOutputView());
    Anchor::AnchorItem& item = addAnchorPoint(*context.anchors, context.object, selfIn(context), index, at, matrix,
                                              currentFlags(context, flags));
    item.matrix = matrix;
    item.start = at;
    item.current = at;
    // The dot marks the current position among the section handles, under the same condition that
    // makes createAnchors add them.
    if (isFocused(context) && anyMoves(pathItems())) {
        addAnchorMarker(context, at, matrix);
    }
}

void MoveXYAnchorEffect::setSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t index,
                                          std::uint32_t flags)
{
    Platform::Math::Vector4 at;
    if (!sectionPoint(context, index, at)) {
        return;
    }
    // The move must precede worldView, because the handle needs the object's placement at the
    // section's frame and not at the current one.
    moveTo(context, pointFrame(context.object->frame, index));
    const Platform::Math::Matrix matrix = worldView(context, context.getOutputView());
    Anchor::AnchorItem& item = addAnchorPoint(*context.anchors, context.object, selfIn(context), index, at, matrix, flags);
    item.matrix = matrix;
    item.start = at;
    item.current = at;
}

Platform::Math::Vector4 MoveXYAnchorEffect::getAnchorPathPoint(Render::RenderVideoTargetObject& context,
                                                               double position)
{
    // The context is left at this position, so a caller that still needs the earlier time has to
    // restore it. Taking the matrix afterwards lets the path follow the object's own movement as
    // well as the point's.
    moveTo(context, position);
    const Platform::Math::Matrix matrix = worldView(context, context.getOutputView());
    // Without path items the object's origin stands for the point.
    if (pathItems().empty()) {
        return Platform::Math::transform({0.0f, 0.0f, 0.0f, 1.0f}, matrix);
    }
    return Platform::Math::transform({static_cast<float>(point[0]->getValueAtPosition(context, position)),
                                      static_cast<float>(point[1]->getValueAtPosition(context, position)), 0.0f,
                                      1.0f},
                                     matrix);
}

}  // namespace Effect
