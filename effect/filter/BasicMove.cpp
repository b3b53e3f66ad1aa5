/*
 * Moves an object by adding the X, Y and Z tracks to the context's position, leaving the pixels
 * alone, and places the handles for editing that move. createAnchors takes the filter's addition
 * back out, then has setCurrentAnchor place the handle for the present time; for a focused object
 * whose tracks move, it also calls setSectionAnchor for the section points and draws the path.
 * getAnchorPathPoint gives the moved point at a chosen position. The handle methods work on local
 * copies of the output view, with the centre zeroed, and add the tracks there themselves.
 */
#include "effect/filter/BasicMove.h"

#include "effect/OperationTable.h"
#include "effect/movement/MovementBase.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"anchorEvent", false}, {"createAnchors", true}};
constexpr OperationTable kOperations{"Effect::BasicMove", kRows};

}  // namespace

BasicMove::BasicMove() : MoveXYZAnchorEffect(L"座標", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
}

BasicMove::~BasicMove() = default;

std::shared_ptr<EffectBase> BasicMove::create()
{
    return std::make_shared<BasicMove>();
}

std::unique_ptr<Media::ResourceBuffer> BasicMove::filterVideo(Render::RenderVideoTargetObject& context,
                                                              std::unique_ptr<Media::ResourceBuffer>&& image)
{
    float* p = context.view.position;
    // Added to what is already there, so earlier moves in the same context build up: 100 with a Y
    // of 25 below gives 125.
    p[0] = static_cast<float>(p[0] + x.getValue(context));
    p[1] = static_cast<float>(p[1] + y.getValue(context));
    p[2] = static_cast<float>(p[2] + z.getValue(context));
    return std::move(image);
}

std::span<EffectItemNumber* const> BasicMove::pathItems()
{
    return tracks;
}

void BasicMove::createAnchors(Render::RenderVideoTargetObject& context, std::int32_t, std::int32_t)
{
    // The pass runs after the filter, whose move is in the context's position; the handles add it themselves.
    context.view.position[0] = static_cast<float>(context.view.position[0] - x.getValue(context));
    context.view.position[1] = static_cast<float>(context.view.position[1] - y.getValue(context));
    context.view.position[2] = static_cast<float>(context.view.position[2] - z.getValue(context));
    // Comes before the loop below, since it reads the tracks at the context's present time and
    // setSectionAnchor calls moveTo on that same context.
    setCurrentAnchor(context, everyPoint, 0);
    if (isFocused(context) && anyMoves(tracks)) {
        // Runs to count inclusive because n sections have n + 1 end points: a count of 2 gives 0,
        // 1 and 2.
        for (std::int32_t i = 0; i <= context.sectionTime.count; ++i) {
            setSectionAnchor(context, i, sectionHandle);
        }
        drawMovePath(context);
    }
}

void BasicMove::setCurrentAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags)
{
    if (context.anchors == nullptr) {
        return;
    }
    Render::RenderVideoTargetObjectView view = context.getOutputView();
    // The view is a local copy, so zeroing the centre here leaves the context's own view as it
    // was.
    view.centre[0] = view.centre[1] = view.centre[2] = 0.0f;
    view.position[0] = static_cast<float>(view.position[0] + x.getValue(context));
    view.position[1] = static_cast<float>(view.position[1] + y.getValue(context));
    view.position[2] = static_cast<float>(view.position[2] + z.getValue(context));
    const Platform::Math::Matrix matrix = worldView(context, view);
    const bool moves = anyMoves(tracks);
    if (!isFocused(context) || moves) {
        flags |= notFixedHere;
    }
    const Platform::Math::Vector4 at{view.position[0], view.position[1], view.position[2], 1.0f};
    Anchor::AnchorItem& item = context.anchors->addPointType9(context.object, selfIn(context), index,
                                                              Platform::Math::Vector4{0, 0, 0, 1}, matrix, flags);
    item.matrix = context.getParentViewMatrix(view);
    // Start and current are equal, so a fresh handle begins with no drag offset.
    item.start = at;
    item.current = at;
    if (isFocused(context) && moves) {
        addAnchorMarker(context, Platform::Math::Vector4{0, 0, 0, 1}, matrix);
    }
}

void BasicMove::setSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags)
{
    if (context.anchors == nullptr || !context.object) {
        return;
    }
    const Edit::ObjectFrameSection& frame = context.object->frame;
    const auto inner = static_cast<std::int32_t>(frame.sectionOffsets.size());
    std::int32_t point[3] = {};
    for (int k = 0; k < 3; ++k) {
        point[k] = valueIndex(tracks[k]->points.size(), index, inner);
        // One track without a value for this point is enough to drop the handle, before anything
        // has been added or the context moved.
        if (point[k] == invalidIndex) {
            return;
        }
    }
    if (!fitsSections(tracks, index, inner) || !usesPoint(tracks, index)) {
        return;
    }
    // Has to come before getOutputView, so that the view belongs to the point's frame and not to
    // the present one.
    moveTo(context, pointFrame(frame, index));
    Render::RenderVideoTargetObjectView view = context.getOutputView();
    view.centre[0] = view.centre[1] = view.centre[2] = 0.0f;
    for (int k = 0; k < 3; ++k) {
        // Reads the stored value of the point directly, where setCurrentAnchor takes the value at
        // the context's time.
        view.position[k] = static_cast<float>(view.position[k] + tracks[k]->getPointValueDouble(point[k]));
    }
    const Platform::Math::Vector4 position{view.position[0], view.position[1], view.position[2], 1.0f};
    Anchor::AnchorItem& item = context.anchors->addPointType9(
        context.object, selfIn(context), index, Platform::Math::Vector4{0, 0, 0, 1}, worldView(context, view), flags);
    item.matrix = context.getParentViewMatrix(view);
    item.start = position;
    item.current = position;
}

Platform::Math::Vector4 BasicMove::getAnchorPathPoint(Render::RenderVideoTargetObject& context, double position)
{
    moveTo(context, position);
    Render::RenderVideoTargetObjectView view = context.getOutputView();
    view.centre[0] = view.centre[1] = view.centre[2] = 0.0f;
    view.position[0] = static_cast<float>(view.position[0] + x.getValueAtPosition(context, position));
    view.position[1] = static_cast<float>(view.position[1] + y.getValueAtPosition(context, position));
    view.position[2] = static_cast<float>(view.position[2] + z.getValueAtPosition(context, position));
    // The origin stands for the moved point, as the view already carries the move and has a zero
    // centre.
    return Platform::Math::transform(Platform::Math::Vector4{0, 0, 0, 1}, worldView(context, view));
}

}  // namespace Effect
