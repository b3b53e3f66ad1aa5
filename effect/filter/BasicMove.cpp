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
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"anchorEvent", true}, {"createAnchors", true}};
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
    p[0] = static_cast<float>(p[0] + x.getValue(context));
    p[1] = static_cast<float>(p[1] + y.getValue(context));
    p[2] = static_cast<float>(p[2] + z.getValue(context));
    return std::move(image);
}

namespace {

constexpr std::uint32_t kSectionPoint = 0x80000;
constexpr std::uint32_t kNotFixedHere = 0x20000000;

bool focused(const Render::RenderVideoTargetObject& context)
{
    return context.scene && context.object && context.scene->view.focusObject == context.object;
}

Platform::Math::Matrix worldView(const Render::RenderVideoTargetObject& context,
                                 const Render::RenderVideoTargetObjectView& view)
{
    return Platform::Math::multiply(context.getWorldMatrix(view), context.getViewMatrix(view));
}

}  // namespace

void BasicMove::createAnchors(Render::RenderVideoTargetObject& context, std::int32_t, std::int32_t)
{
    // The pass runs after the filter, whose move is in the context's position; the handles add it themselves.
    context.view.position[0] = static_cast<float>(context.view.position[0] - x.getValue(context));
    context.view.position[1] = static_cast<float>(context.view.position[1] - y.getValue(context));
    context.view.position[2] = static_cast<float>(context.view.position[2] - z.getValue(context));
    setCurrentAnchor(context, EffectItemNumber::allSectionsIndex, 0);
    const bool moves = x.points.size() > 1 || y.points.size() > 1 || z.points.size() > 1;
    if (focused(context) && moves) {
        const std::int32_t n = context.object->frame.getSectionCount();
        for (std::int32_t i = 0; i <= n; ++i) {
            setSectionAnchor(context, i, kSectionPoint);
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
    view.centre[0] = view.centre[1] = view.centre[2] = 0.0f;
    view.position[0] = static_cast<float>(view.position[0] + x.getValue(context));
    view.position[1] = static_cast<float>(view.position[1] + y.getValue(context));
    view.position[2] = static_cast<float>(view.position[2] + z.getValue(context));
    const Platform::Math::Matrix matrix = worldView(context, view);
    const bool moves = x.points.size() > 1 || y.points.size() > 1 || z.points.size() > 1;
    if (!(focused(context) && !moves)) {
        flags |= kNotFixedHere;
    }
    const Platform::Math::Vector4 at{view.position[0], view.position[1], view.position[2], 1.0f};
    Anchor::AnchorItem& item = context.anchors->addPointType9(context.object, selfIn(context), index,
                                                              Platform::Math::Vector4{0, 0, 0, 1}, matrix, flags);
    item.matrix = context.getParentViewMatrix(view);
    item.start = at;
    item.current = at;
    if (focused(context) && moves) {
        addAnchorMarker(context, Platform::Math::Vector4{0, 0, 0, 1}, matrix);
    }
}

void BasicMove::setSectionAnchor(Render::RenderVideoTargetObject& context, std::int32_t index, std::uint32_t flags)
{
    if (context.anchors == nullptr || !context.object) {
        return;
    }
    const Edit::ObjectFrameSection& frame = context.object->frame;
    const std::int32_t n = frame.getSectionCount();
    EffectItemNumber* const track[3] = {&x, &y, &z};
    std::int32_t point[3] = {};
    bool used = false;
    for (int k = 0; k < 3; ++k) {
        const auto count = static_cast<std::int32_t>(track[k]->points.size());
        if (count <= 1) {
            point[k] = 0;
        } else if (index >= n) {
            point[k] = count - 1;
        } else if (count == n + 1) {
            point[k] = index;
        } else if (index > 0) {
            return;  // a moving track that does not match the sections
        } else {
            point[k] = 0;
        }
        used = used || (track[k]->movement && track[k]->movement->isPointUsed(*track[k], index));
    }
    if (!used) {
        return;
    }
    std::int32_t at = frame.start;
    if (index >= n) {
        at = frame.end;
    } else if (index > 0) {
        at = static_cast<std::int32_t>(frame.getSectionStart(index));
    }
    context.frame = at;
    context.time = at;
    context.updateSectionTime();
    Render::RenderVideoTargetObjectView view = context.getOutputView();
    view.centre[0] = view.centre[1] = view.centre[2] = 0.0f;
    for (int k = 0; k < 3; ++k) {
        view.position[k] = static_cast<float>(view.position[k] + track[k]->getPointValueDouble(point[k]));
    }
    const Platform::Math::Vector4 position{view.position[0], view.position[1], view.position[2], 1.0f};
    Anchor::AnchorItem& item = context.anchors->addPointType9(
        context.object, selfIn(context), index, Platform::Math::Vector4{0, 0, 0, 1}, worldView(context, view), flags);
    item.matrix = context.getParentViewMatrix(view);
    item.start = position;
    item.current = position;
}

Platform::Math::Vector4 BasicMove::getPathPoint(Render::RenderVideoTargetObject& context, double position)
{
    context.frame = static_cast<std::int32_t>(position);
    context.time = position;
    context.updateSectionTime();
    Render::RenderVideoTargetObjectView view = context.getOutputView();
    view.centre[0] = view.centre[1] = view.centre[2] = 0.0f;
    view.position[0] = static_cast<float>(view.position[0] + x.getValueAtPosition(context, position));
    view.position[1] = static_cast<float>(view.position[1] + y.getValueAtPosition(context, position));
    view.position[2] = static_cast<float>(view.position[2] + z.getValueAtPosition(context, position));
    return Platform::Math::transform(Platform::Math::Vector4{0, 0, 0, 1}, worldView(context, view));
}

}  // namespace Effect
