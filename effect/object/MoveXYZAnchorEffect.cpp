/*
 * Supplies shared parts for path handles: a marker dot, a sampled path line and the lookup of the
 * effect's own shared pointer. The two handle setters and getPathPoint throw here, so a class that
 * reaches them needs its own versions. drawMovePath depends on this, since it gets each of its
 * points from getPathPoint.
 */
#include "effect/object/MoveXYZAnchorEffect.h"

#include <vector>

#include "core/Exception.h"
#include "project/Object.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

void MoveXYZAnchorEffect::setCurrentAnchor(Render::RenderVideoTargetObject&, std::int32_t, std::uint32_t)
{
    throw System::makeException("Effect::AnchorEffectBase::setCurrentAnchor", "not implement.");
}

void MoveXYZAnchorEffect::setSectionAnchor(Render::RenderVideoTargetObject&, std::int32_t, std::uint32_t)
{
    throw System::makeException("Effect::AnchorEffectBase::setSectionAnchor", "not implement.");
}

Platform::Math::Vector4 MoveXYZAnchorEffect::getPathPoint(Render::RenderVideoTargetObject&, double)
{
    throw System::makeException("Effect::AnchorEffectBase::getPathPoint", "not implement.");
}

void MoveXYZAnchorEffect::addAnchorMarker(Render::RenderVideoTargetObject& context,
                                          const Platform::Math::Vector4& position, const Platform::Math::Matrix& matrix)
{
    if (context.anchors == nullptr) {
        return;
    }
    Anchor::AnchorItem item;
    // Filters' dots take the style's anchor colour.
    item.kind = kind == EffectKind::Filter ? 3 : 2;
    item.object = context.object;
    item.effect = selfIn(context);
    item.screen = Platform::Math::transform(position, matrix);
    context.anchors->add(std::move(item));
}

void MoveXYZAnchorEffect::drawMovePath(Render::RenderVideoTargetObject& context)
{
    if (context.anchors == nullptr || !context.object) {
        return;
    }
    const Edit::ObjectFrameSection& frame = context.object->frame;
    const std::int32_t sections = frame.getSectionCount();
    // With 2 sections over frames 0 to 128 there are 64 samples at a step of 2. The loop takes
    // both ends, so it adds 65 points, plus one for the inner section point.
    const std::int32_t samples = 32 * sections;
    const double step = static_cast<double>(frame.end - frame.start) / samples;
    std::vector<Platform::Math::Vector4> points;
    std::size_t inner = 0;
    // When no inner point is left, next lies past the end of the frame range.
    double next = frame.sectionOffsets.empty() ? frame.end + 1.0 : frame.getPointFrame(0);
    double t = frame.start;
    for (std::int32_t j = 0; j <= samples; ++j) {
        points.push_back(getPathPoint(context, t));
        // Time advances before the test, so a section point that falls between two samples is
        // inserted between them and the line keeps its order.
        t += step;
        // The line passes exactly through each section point.
        if (t >= next && inner < frame.sectionOffsets.size()) {
            points.push_back(getPathPoint(context, next));
            ++inner;
            next = inner < frame.sectionOffsets.size() ? frame.getPointFrame(inner) : frame.end + 1.0;
        }
    }
    context.anchors->addPolyline(selfIn(context), std::move(points), false);
}

// Anchor items need shared ownership while the methods only have this, so the object's list is
// searched by address. The result is null when there is no object or the effect is not in its
// list.
std::shared_ptr<EffectBase> MoveXYZAnchorEffect::selfIn(const Render::RenderVideoTargetObject& context) const
{
    if (context.object) {
        for (const auto& effect : context.object->effects.list) {
            if (effect.get() == this) {
                return effect;
            }
        }
    }
    return nullptr;
}

}  // namespace Effect
