/*
 * Decides which handles an effect adds to the edit preview, and maps point indices, item values
 * and frames onto each other. A pass first drops effects that may not be edited, then runs the
 * class's createAnchors with the context's time and position saved, so that helpers such as
 * drawMovePath can move the context while they sample. The static helpers tell whether an item can
 * be edited at the current point. Handles refer to the effect through the shared pointer in its
 * object's list, so that is looked up first.
 */
#include "effect/AnchorEffectBase.h"

#include <algorithm>
#include <vector>

#include "core/Exception.h"
#include "core/Singleton.h"
#include "core/SettingService.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/MovementBase.h"
#include "effect/movement/MovementLookup.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace Math = Platform::Math;

namespace {

constexpr std::int32_t kPathSamplesPerSection = 32;
// Should divide kPathSamplesPerSection, so that the last sample also gets a marker: 32 / 4 gives 8
// markers a section, plus one at the end of the path.
constexpr std::int32_t kPathMarkerStep = 4;

bool layerLocked(const Render::RenderVideoTargetObject& context)
{
    // Without a scene or object there is no layer to ask, and a layer entry that holds no layer
    // counts as unlocked too.
    if (context.scene == nullptr || !context.object) {
        return false;
    }
    const auto& entry = context.scene->layers.getEntry(context.object->layer);
    return entry.layer && entry.layer->lock;
}

bool pathMarkersShown()
{
    const auto* edit = System::Singleton<Edit::EditService>::getInstance();
    // Markers are shown by default when there is no edit service to ask.
    return edit == nullptr || edit->settings.displayObjectMovePoint != 0;
}

}  // namespace

std::int32_t AnchorEffectBase::valueIndex(std::size_t valueCount, std::int32_t point, std::int32_t inner)
{
    // A constant item has one value, which serves every point. With 2 section points, 4 values map
    // points 0 to 3 straight onto indices 0 to 3; with 2 values, points 1 and 2 are invalid and
    // point 3 gives index 1, the last value.
    if (valueCount <= 1 || point <= 0) {
        return 0;
    }
    if (point <= inner) {
        return valueCount == static_cast<std::size_t>(inner) + 2 ? point : invalidIndex;
    }
    return static_cast<std::int32_t>(valueCount) - 1;
}

std::int32_t AnchorEffectBase::currentPointIndex(const Render::RenderVideoTargetObject& context)
{
    // The end is tested before the section time, so an object of a single frame reports its end
    // point, not its start.
    if (context.object && context.frame == context.object->frame.end) {
        return context.sectionTime.count;
    }
    if (context.sectionTime.time == 0.0) {
        return context.sectionTime.index;
    }
    return everyPoint;
}

bool AnchorEffectBase::fitsSections(std::span<EffectItemNumber* const> items, std::int32_t point, std::int32_t inner)
{
    // The start and end exist for every item, so only inner points can fail to fit.
    if (point < 1 || point > inner) {
        return true;
    }
    std::size_t largest = 0;
    for (const EffectItemNumber* item : items) {
        largest = std::max(largest, item->points.size());
    }
    // Constant items fit anywhere. With 2 section points, counts of 1 and 4 fit at point 1, while
    // counts of 1 and 2 do not, as the largest would have to be 4.
    return largest < 2 || largest == static_cast<std::size_t>(inner) + 2;
}

bool AnchorEffectBase::usesPoint(std::span<EffectItemNumber* const> items, std::int32_t point)
{
    return std::any_of(items.begin(), items.end(), [point](const EffectItemNumber* item) {
        return item->movement != nullptr && item->movement->isPointUsed(*item, point);
    });
}

bool AnchorEffectBase::anyMoves(std::span<EffectItemNumber* const> items)
{
    return std::any_of(items.begin(), items.end(), [](const EffectItemNumber* item) { return item->points.size() > 1; });
}

std::int32_t AnchorEffectBase::pointFrame(const Edit::ObjectFrameSection& frame, std::int32_t point)
{
    if (point <= 0) {
        return frame.start;
    }
    // Points count from 1 but getPointFrame counts from 0, hence the minus one below. Anything
    // past the last section point, everyPoint included, ends up at the object's end frame.
    if (static_cast<std::size_t>(point) <= frame.sectionOffsets.size()) {
        return frame.getPointFrame(static_cast<std::size_t>(point) - 1);
    }
    return frame.end;
}

void AnchorEffectBase::moveTo(Render::RenderVideoTargetObject& context, double position)
{
    // The frame drops the fraction while the time keeps it: 12.75 gives frame 12 and time 12.75.
    // The section time is refreshed last, once both hold the new position.
    context.frame = static_cast<std::int32_t>(position);
    context.time = position;
    context.updateSectionTime();
}

bool AnchorEffectBase::isFocused(const Render::RenderVideoTargetObject& context)
{
    // The object is tested first so that a context without an object is not taken for focused when
    // nothing has the focus.
    return context.scene != nullptr && context.object && context.scene->view.focusObject == context.object;
}

std::array<Math::Vector4, 4> AnchorEffectBase::rectangleCorners(float width, float height)
{
    const float w = width * 0.5f;
    const float h = height * 0.5f;
    // Neighbours in the array share an edge: 200 × 100 gives (-100, 50), (-100, -50), (100, -50),
    // (100, 50). The fourth component is 1, which lets a matrix translate the corners.
    return {Math::Vector4{-w, h, 0.0f, 1.0f}, Math::Vector4{-w, -h, 0.0f, 1.0f}, Math::Vector4{w, -h, 0.0f, 1.0f},
            Math::Vector4{w, h, 0.0f, 1.0f}};
}

Math::Matrix AnchorEffectBase::worldView(const Render::RenderVideoTargetObject& context,
                                         const Render::RenderVideoTargetObjectView& view)
{
    return Math::multiply(context.getWorldMatrix(view), context.getViewMatrix(view));
}

bool AnchorEffectBase::collectsAnchorsOf(const EffectBase& effect, const Render::RenderVideoTargetObject& context)
{
    return context.anchors != nullptr && !effect.lock && !layerLocked(context) && entryOf(effect, context) != nullptr;
}

bool AnchorEffectBase::collectsAnchors(const Render::RenderVideoTargetObject& context) const
{
    return collectsAnchorsOf(*this, context);
}

std::int32_t AnchorEffectBase::numberItemSection(bool fixed, std::int32_t point, std::size_t valueCount,
                                                 std::int32_t inner)
{
    if (fixed) {
        return everyPoint;
    }
    // Must come before the end test below, because everyPoint is larger than any real end index
    // and would pass as the end. Between points a constant item is edited as a whole, while a
    // moving one gets no handle.
    if (point == everyPoint || point < 0) {
        return valueCount < 2 ? everyPoint : invalidIndex;
    }
    if (point == 0 || point >= inner + 1) {
        return point;
    }
    // With 1 section point, an item of 3 values can be edited at point 1, but one of 2 values only
    // at points 0 and 2.
    return valueCount < 2 || valueCount == static_cast<std::size_t>(inner) + 2 ? point : invalidIndex;
}

void addNumberItemAnchor(Render::RenderVideoTargetObject& context, const std::shared_ptr<EffectBase>& effect,
                         const EffectItemNumber& item, const float (&point)[3], const Math::Matrix& matrix,
                         std::uint32_t flags)
{
    if (context.anchors == nullptr || !context.object) {
        return;
    }
    // An item without a movement and one with the shared no-move movement are treated alike: the
    // handle edits the whole item at whatever time is shown.
    const bool fixed = item.movement == nullptr || item.movement == MovementLookup::getNoMove();
    const auto inner = static_cast<std::int32_t>(context.object->frame.sectionOffsets.size());
    const std::int32_t section = AnchorEffectBase::numberItemSection(
        fixed, AnchorEffectBase::currentPointIndex(context), item.points.size(), inner);
    if (section == AnchorEffectBase::invalidIndex) {
        return;
    }
    const Math::Vector4 at{point[0], point[1], point[2], 1.0f};
    Anchor::AnchorItem& handle = context.anchors->addItem(8, context.object, effect, section, at, matrix, flags);
    // Start and current begin equal, so a fresh handle carries no displacement.
    handle.matrix = matrix;
    handle.start = at;
    handle.current = at;
}

void AnchorEffectBase::anchorPass(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height)
{
    // A class that states the pass without a body raises even when locked.
    require("anchorPass");
    // Only filters need the focus; other kinds show their handles on unfocused objects as well.
    if (!collectsAnchors(context) || (kind == EffectKind::Filter && !isFocused(context))) {
        return;
    }
    createAnchorsInPlace(context, width, height);
}

void AnchorEffectBase::createAnchorsInPlace(Render::RenderVideoTargetObject& context, std::int32_t width,
                                            std::int32_t height)
{
    // The handles evaluate other times and placements; the context's own come back afterwards.
    const std::int32_t frame = context.frame;
    const double time = context.time;
    // Copied and put back as it was, with no recomputation from frame and time. Of the view only
    // the position is kept, so an override that changes another part of it has to restore that
    // itself.
    const Render::SectionTime sectionTime = context.sectionTime;
    float position[3];
    std::copy(context.view.position, context.view.position + 3, position);
    createAnchors(context, width, height);
    context.frame = frame;
    context.time = time;
    context.sectionTime = sectionTime;
    std::copy(position, position + 3, context.view.position);
}

void AnchorEffectBase::createAnchors(Render::RenderVideoTargetObject&, std::int32_t, std::int32_t)
{
    require("createAnchors");
}

Anchor::AnchorItem& AnchorEffectBase::addAnchorPoint(Anchor::AnchorList& list,
                                                     const std::shared_ptr<Edit::Object>& object,
                                                     const std::shared_ptr<EffectBase>& effect, std::int32_t index,
                                                     const Math::Vector4& position, const Math::Matrix& matrix,
                                                     std::uint32_t flags)
{
    if (kind == EffectKind::Filter) {
        return list.addFilterPoint(object, effect, index, position, matrix, flags);
    }
    return list.addPointType9(object, effect, index, position, matrix, flags);
}

void AnchorEffectBase::setCurrentAnchor(Render::RenderVideoTargetObject&, std::int32_t, std::uint32_t)
{
    throw System::makeException("Effect::AnchorEffectBase::setCurrentAnchor", "not implement.");
}

void AnchorEffectBase::setSectionAnchor(Render::RenderVideoTargetObject&, std::int32_t, std::uint32_t)
{
    throw System::makeException("Effect::AnchorEffectBase::setSectionAnchor", "not implement.");
}

Math::Vector4 AnchorEffectBase::getAnchorPathPoint(Render::RenderVideoTargetObject&, double)
{
    throw System::makeException("Effect::AnchorEffectBase::getAnchorPathPoint", "not implement.");
}

void AnchorEffectBase::addAnchorMarker(Render::RenderVideoTargetObject& context, const Math::Vector4& position,
                                       const Math::Matrix& matrix)
{
    if (context.anchors == nullptr) {
        return;
    }
    if (kind != EffectKind::Filter) {
        context.anchors->addMarker(context.object, selfIn(context), position, matrix, nullptr);
        return;
    }
    // This array is local, so the pointer passed on is valid only until this method returns. Other
    // kinds pass null in place of a colour.
    const std::array<float, 4> colour = styleColour("Anchor");
    context.anchors->addMarker(context.object, selfIn(context), position, matrix, colour.data());
}

std::array<float, 4> AnchorEffectBase::styleColour(const char* key)
{
    const auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    if (settings == nullptr) {
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
    const Media::ColorF c = settings->color.getValue(key).toRGBA();
    return {c.r, c.g, c.b, c.a};
}

std::span<EffectItemNumber* const> AnchorEffectBase::pathItems()
{
    // With no items anyMoves is false, so drawMovePath draws nothing until a class overrides this.
    return {};
}

// Leaves the context at the last sampled time, since getAnchorPathPoint moves it. Call it where
// the time is restored afterwards, as inside createAnchors run by createAnchorsInPlace.
void AnchorEffectBase::drawMovePath(Render::RenderVideoTargetObject& context)
{
    const std::span<EffectItemNumber* const> tracks = pathItems();
    if (context.anchors == nullptr || !context.object || !anyMoves(tracks)) {
        return;
    }
    // One item whose movement cannot be drawn suppresses the whole path; an item without a
    // movement does not stand in the way.
    const bool drawable = std::all_of(tracks.begin(), tracks.end(), [](const EffectItemNumber* item) {
        return item->movement == nullptr || item->movement->canDrawPath(*item);
    });
    if (!drawable) {
        return;
    }
    const bool whole = std::all_of(tracks.begin(), tracks.end(), [](const EffectItemNumber* item) {
        return (item->moveFlags & EffectItemNumber::ignoreMiddlePoints) != 0;
    });
    const Edit::ObjectFrameSection& frame = context.object->frame;
    // For frames 0 to 96 in 3 sections this is 96 samples with a step of 1 frame. If every item
    // ignores the middle points it is 64 samples with a step of 1.5, however many sections there
    // are.
    const std::int32_t samples = kPathSamplesPerSection * (whole ? 2 : context.sectionTime.count);
    const double step = static_cast<double>(frame.end - frame.start) / samples;
    const bool markers = pathMarkersShown();
    const std::shared_ptr<EffectBase> self = selfIn(context);
    std::vector<Math::Vector4> points;
    std::size_t inner = 0;
    // When no section point is left, next lies one frame past the end, where t does not arrive.
    double next = frame.sectionOffsets.empty() ? frame.end + 1.0 : frame.getPointFrame(0);
    double t = frame.start;
    // Both ends are included, so there is one more point than there are steps.
    for (std::int32_t j = 0; j <= samples; ++j) {
        const Math::Vector4 p = getAnchorPathPoint(context, t);
        points.push_back(p);
        if (markers && j % kPathMarkerStep == 0) {
            context.anchors->addPathMarker(self, p);
        }
        t += step;
        // The line passes exactly through each section point.
        if (t >= next && inner < frame.sectionOffsets.size()) {
            // Added after t has advanced but before the new t is sampled, which keeps the line in
            // time order. A section point that falls right on a sample appears in the line twice.
            points.push_back(getAnchorPathPoint(context, next));
            ++inner;
            next = inner < frame.sectionOffsets.size() ? frame.getPointFrame(inner) : frame.end + 1.0;
        }
    }
    context.anchors->addPolyline(self, std::move(points), false);
}

std::shared_ptr<EffectBase> AnchorEffectBase::entryOf(const EffectBase& effect,
                                                      const Render::RenderVideoTargetObject& context)
{
    if (context.object) {
        for (const auto& entry : context.object->effects.list) {
            // Compares addresses, not contents. The list's own pointer is returned because a new
            // shared pointer made from the reference would be a second, independent owner.
            if (entry.get() == &effect) {
                return entry;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<EffectBase> AnchorEffectBase::selfIn(const Render::RenderVideoTargetObject& context) const
{
    return entryOf(*this, context);
}

}  // namespace Effect
