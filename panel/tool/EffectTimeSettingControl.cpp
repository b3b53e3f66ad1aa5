/*
 * Draws and edits the easing curve of one bound number track, holding it as a list of control
 * points ordered by x. setTarget decodes the track's number list into points, and changes are
 * encoded back and stored through edit, which wraps each one in an update section and repaints.
 * Hovering decides what a press will grab: mouse moves run hitTest, a press starts either a point
 * drag or cursor scrubbing, and endDrag closes both. A drag keeps one undo group open from press
 * to release, while menu actions make one undo step each. Curve coordinates run 0..1 with y
 * upwards, and pixels are derived from the plot size set in procMove.
 */
#include "panel/tool/EffectTimeSettingControl.h"

#include <algorithm>
#include <cmath>

#include "core/MathCurve.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementBase.h"
#include "media/resource/StyleBrushSet.h"
#include "platform/ui/Menu.h"
#include "platform/ui/VirtualKey.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "window/BaseMenu.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/WindowClient.h"

namespace Component {

namespace {

constexpr std::int32_t kPlotMargin = 10;
// Smallest x distance kept between neighbouring points. It also keeps an added point strictly
// between 0 and 1, so the two ends stay first and last.
constexpr double kGap = 1e-7;
constexpr int kCurveShiftKey = 16;
// Pixels within which a dragged point snaps, and within which the pointer picks.
constexpr double kSnapPixels = 8.0;
// Distances are cut to whole pixels and compared with less-than, so 11.9 pixels still picks and
// 12.0 does not.
constexpr std::int32_t kPickPixels = 12;

using Anchor = EffectTimeSettingControl::ControlAnchor;

// Bernstein form of a cubic Bezier in one coordinate. The straight line's controls 0, 0.25, 0.75,
// 1 at t = 0.5 give 0.09375 + 0.28125 + 0.125 = 0.5.
double cubic(double p0, double p1, double p2, double p3, double t)
{
    const double u = 1.0 - t;
    return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
}

// Equal x and y handles put all four Bezier controls on the diagonal, so y equals x along the
// curve. paramsFromAnchors turns this shape into an empty list.
std::vector<Anchor> straightLine()
{
    return {{0.0, 0.0, 0.25, 0.25}, {1.0, 1.0, 0.25, 0.25}};
}

// Clamps half-length h so that the end at c ± h stays in 0..1; the larger of the two clipped
// sides wins, its sign kept.
double clampHandle(double c, double h)
{
    // The side with more room sets the limit, so only one end is sure to lie inside: c = 0.9 and h
    // = 0.3 clip to 1.0 and 0.6, and the result is 0.3 although c + h is 1.2.
    const double u = std::clamp(c + h, 0.0, 1.0);
    const double v = std::clamp(c - h, 0.0, 1.0);
    return std::abs(c - v) < std::abs(u - c) ? u - c : c - v;
}

}  // namespace

// The two flags are kept as references, so a changed setting takes effect at the next paint or
// snap. The referenced integers and the owner must outlive this control.
EffectTimeSettingControl::EffectTimeSettingControl(Window::WindowControlList* list, Window::WindowClient& owner,
                                                   const std::int32_t& showPositions, const std::int32_t& showTimes)
    : WindowControlRenderTarget(list, 0, 0, 0, 0),
      panel(owner),
      displaySectionPosition(showPositions),
      displaySectionTime(showTimes)
{
}

EffectTimeSettingControl::~EffectTimeSettingControl() = default;

// Accepts two forms: four numbers are just the handles of a curve from (0,0) to (1,1), and eight
// or more in multiples of four are complete points. Other lengths, including empty, give the
// straight line. Values and order are taken as they come.
std::vector<Anchor> EffectTimeSettingControl::anchorsFromParams(const std::vector<double>& params)
{
    const std::size_t n = params.size();
    if (n == 4) {
        return {{0.0, 0.0, params[0], params[1]}, {1.0, 1.0, params[2], params[3]}};
    }
    if (n < 8 || n % 4 != 0) {
        return straightLine();
    }
    std::vector<Anchor> points(n / 4);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = {params[4 * i], params[4 * i + 1], params[4 * i + 2], params[4 * i + 3]};
    }
    return points;
}

// Picks the shortest form that anchorsFromParams can read back: empty for a straight line, four
// numbers when the two ends sit in the corners, otherwise four per point. Fewer than two points
// also give an empty list.
std::vector<double> EffectTimeSettingControl::paramsFromAnchors(const std::vector<Anchor>& points)
{
    if (points.size() < 2) {
        return {};
    }
    // Exact comparison works here because clampAnchor assigns x = 0.0 or 1.0 to the ends and
    // clamps y to exactly 0.0 or 1.0 at the borders.
    if (points.size() == 2 && points[0].x == 0.0 && points[0].y == 0.0 && points[1].x == 1.0 && points[1].y == 1.0) {
        // With both handles on the diagonal their lengths do not change the shape, so they are
        // dropped: handles of 0.4, 0.4 come back as 0.25, 0.25 after a round trip.
        if (points[0].handleX == points[0].handleY && points[1].handleX == points[1].handleY) {
            return {};
        }
        return {points[0].handleX, points[0].handleY, points[1].handleX, points[1].handleY};
    }
    std::vector<double> params;
    params.reserve(points.size() * 4);
    for (const Anchor& point : points) {
        params.insert(params.end(), {point.x, point.y, point.handleX, point.handleY});
    }
    return params;
}

// Finds the segment containing x, solves its x polynomial for t, then evaluates the y polynomial
// at that t. An x equal to a shared point belongs to the earlier segment.
double EffectTimeSettingControl::sampleCurve(const std::vector<Anchor>& points, double x)
{
    std::size_t i = 0;
    // The bound i + 2 keeps points[i + 1] valid and leaves the last segment to take whatever x
    // remains.
    while (i + 2 < points.size() && x > points[i + 1].x) {
        ++i;
    }
    const Anchor& a = points[i];
    const Anchor& b = points[i + 1];
    const double t = System::Math::findBezierT(a.x, a.x + a.handleX, b.x - b.handleX, b.x, x, 1e-6);
    return cubic(a.y, a.y + a.handleY, b.y - b.handleY, b.y, t);
}

// Takes the wanted point by value and stores the corrected one at index. Neighbours are only read,
// so the list stays ordered by x if it was before. The steps build on each other: the handle
// limits use the already clamped x and y.
void EffectTimeSettingControl::clampAnchor(std::vector<Anchor>& list, std::size_t index, Anchor p)
{
    const bool first = index == 0;
    const bool last = index + 1 == list.size();
    if (first) {
        p.x = 0.0;
    } else if (last) {
        p.x = 1.0;
    } else {
        double lo = list[index - 1].x + kGap;
        double hi = list[index + 1].x - kGap;
        // Neighbours closer than two gaps leave no room and make lo exceed hi, which std::clamp
        // does not allow. Both limits then collapse to the midpoint.
        if (lo > hi) {
            lo = hi = (lo + hi) / 2.0;
        }
        p.x = std::clamp(p.x, lo, hi);
    }
    p.y = std::clamp(p.y, 0.0, 1.0);
    // A negative handleX would make the outgoing handle point back in time. clampHandle keeps the
    // sign, so the value stays at zero or above for inner points too.
    p.handleX = std::max(p.handleX, 0.0);
    // An end point shows one handle, so only that side is limited: for the first point y = 0.9
    // with handleY = 0.3 becomes 0.1, ending exactly at 1.0.
    if (first) {
        p.handleX = std::clamp(p.handleX, 0.0, 1.0);
        p.handleY = std::clamp(p.y + p.handleY, 0.0, 1.0) - p.y;
    } else if (last) {
        p.handleX = std::clamp(p.handleX, 0.0, 1.0);
        p.handleY = p.y - std::clamp(p.y - p.handleY, 0.0, 1.0);
    } else {
        p.handleX = clampHandle(p.x, p.handleX);
        p.handleY = clampHandle(p.y, p.handleY);
    }
    list[index] = p;
}

// The downcast holds because setTarget stores only EffectItemNumber pointers in target.item. A
// null item stays null, which callers check.
Effect::EffectItemNumber* EffectTimeSettingControl::track() const
{
    return static_cast<Effect::EffectItemNumber*>(target.item);
}

// Compares identities, not curve contents: binding the same three again does not reread a curve
// changed elsewhere. For that, setAnchorsFromParams has to be called. A null item shows the
// straight line.
bool EffectTimeSettingControl::setTarget(const std::shared_ptr<Edit::Object>& object,
                                         const std::shared_ptr<Effect::EffectBase>& effect,
                                         Effect::EffectItemNumber* item)
{
    if (target.object == object && target.effect == effect && target.item == item) {
        return false;
    }
    target.object = object;
    target.effect = effect;
    target.item = item;
    setAnchorsFromParams(item != nullptr ? item->timeCurve : std::vector<double>{});
    procPaint();
    return true;
}

bool EffectTimeSettingControl::clearTarget()
{
    if (target.item == nullptr) {
        return false;
    }
    target.clear();
    // The hover state must go together with the points, because a press uses hoverIndex to index
    // the list.
    hoverKind = None;
    hoverIndex = -1;
    points.clear();
    procPaint();
    return true;
}

// Replaces only the shown points. Storing the curve and repainting are left to the caller, as
// applyControlParams does through edit.
void EffectTimeSettingControl::setAnchorsFromParams(const std::vector<double>& params)
{
    points = anchorsFromParams(params);
}

std::vector<double> EffectTimeSettingControl::getControlParams() const
{
    return paramsFromAnchors(points);
}

// Members of a group share one curve, so each gets the same list. This opens no update section or
// undo step itself, so it is meant to run inside edit.
void EffectTimeSettingControl::writeParams(const std::vector<double>& params)
{
    Effect::EffectItemNumber* item = track();
    if (item == nullptr) {
        return;
    }
    if (item->group != nullptr && !item->group->members.empty()) {
        for (Effect::EffectItemNumber* member : item->group->members) {
            member->timeCurve = params;
        }
    } else {
        item->timeCurve = params;
    }
}

// Runs change inside an update section and repaints afterwards. When there is no edit service or
// no bound item, change is not called at all, so callers' lambdas can rely on a bound track.
// Dragging passes withUndo = false because the press has already opened an undo group.
template <class Change>
void EffectTimeSettingControl::edit(bool withUndo, Change&& change)
{
    Edit::EditService* service = System::Singleton<Edit::EditService>::getInstance();
    if (service == nullptr || target.item == nullptr) {
        return;
    }
    Edit::beginEdit();
    Edit::UpdateSection section = service->beginUpdateSection();
    section.objectChanged = true;
    section.timePanelChanged = true;
    section.eventObject = target.object;
    if (withUndo) {
        // The undo entry is pushed before change runs, while the track still holds its old curve.
        section.beginUndoGroup();
        if (Undo::UndoService* undo = System::Singleton<Undo::UndoService>::getInstance()) {
            undo->pushEffectUpdate(target.effect);
        }
    }
    change();
    procPaint();
}

// Stores the list as given rather than re-encoding it from the points. An empty list, such as a
// copy buffer not yet filled, resets the track to the straight line.
void EffectTimeSettingControl::applyControlParams(const std::vector<double>& params)
{
    edit(true, [&] {
        setAnchorsFromParams(params);
        writeParams(params);
    });
}

// Inserts a point at the given place, which need not lie on the present curve, so the curve bends
// to pass through it.
void EffectTimeSettingControl::addAnchor(double x, double y)
{
    if (target.item == nullptr) {
        return;
    }
    const double start = std::clamp(x, kGap, 1.0 - kGap);
    y = std::clamp(y, 0.0, 1.0);
    const auto taken = [this](double at) {
        return std::any_of(points.begin(), points.end(), [at](const Anchor& p) { return p.x == at; });
    };
    x = start;
    // Steps right by kGap while another point has exactly this x: if 0.5 is taken, 0.5000001 is
    // tried. On reaching 1 the search restarts to the left, and if that side is full too, the
    // starting x is used despite the duplicate.
    while (taken(x) && x > 0.0 && x < 1.0) {
        x += kGap;
    }
    if (!(x > 0.0 && x < 1.0)) {
        x = start;
        while (taken(x) && x > 0.0 && x < 1.0) {
            x -= kGap;
        }
        if (!(x > 0.0 && x < 1.0)) {
            x = start;
        }
    }
    // The handle is horizontal and gets shorter as points are added. The size is read before
    // insertion, so the first added point gets 1 / (2 + 3) = 0.2.
    const Anchor added{x, y, 1.0 / static_cast<double>(points.size() + 3), 0.0};
    edit(true, [&] {
        // Inserting by x keeps the order that sampleCurve and clampAnchor need. As x lies strictly
        // between 0 and 1, the new point never becomes an end.
        points.insert(std::upper_bound(points.begin(), points.end(), added,
                                       [](const Anchor& a, const Anchor& b) { return a.x < b.x; }),
                      added);
        writeParams(getControlParams());
    });
}

// Both ends are refused, and so is the index -1 that means nothing is hovered. At least two points
// therefore remain, as sampling requires.
void EffectTimeSettingControl::deleteAnchor(std::int32_t index)
{
    if (target.item == nullptr || index <= 0 || index + 1 >= static_cast<std::int32_t>(points.size())) {
        return;
    }
    edit(true, [&] {
        points.erase(points.begin() + index);
        writeParams(getControlParams());
    });
}

// These sizes scale every conversion between pixels and curve units. They can be zero or negative
// in a very small panel, in which case procPaint draws only the background.
void EffectTimeSettingControl::procMove()
{
    plotWidth = fullRect.width - 2 * kPlotMargin;
    plotHeight = fullRect.height - 2 * kPlotMargin;
}

// Offsets count from the object's start: for frames 100 to 200 an offset of 25 gives 0.25. The
// span is at least 1, so an object with equal start and end does not divide by zero.
std::vector<double> EffectTimeSettingControl::sectionTimes() const
{
    std::vector<double> times;
    if (!target.object) {
        return times;
    }
    const Edit::ObjectFrameSection& frames = target.object->frame;
    const double span = std::max(1, frames.end - frames.start);
    for (const std::int32_t offset : frames.sectionOffsets) {
        times.push_back(offset / span);
    }
    return times;
}

// Empty when nothing is bound or the track has no movement, which leaves value snapping with the
// borders and the other points.
std::vector<double> EffectTimeSettingControl::sectionPositions() const
{
    Effect::EffectItemNumber* item = track();
    if (item == nullptr || item->movement == nullptr || !target.object) {
        return {};
    }
    return item->movement->getSectionPositions(*target.object, *item);
}

void EffectTimeSettingControl::updateCursor(std::int32_t frame)
{
    if (!target.object) {
        return;
    }
    const Edit::ObjectFrameSection& frames = target.object->frame;
    if (frame >= frames.start && frame <= frames.end) {
        cursorRatio = static_cast<float>(frame - frames.start) / static_cast<float>(std::max(1, frames.end - frames.start));
        procPaint();
    } else {
        const bool shown = cursorRatio >= 0.0f;
        cursorRatio = -1.0f;
        if (shown) {
            procPaint();
        }
    }
}

// The reverse of updateCursor. With frames 100..200 and a plot 200 wide, x = 60 is 50 pixels in,
// so 50 * 100 / 200 = 25 and the frame is 125. It sets only the service's cursor and leaves
// cursorRatio to updateCursor.
void EffectTimeSettingControl::setCursorFrameFromX(std::int32_t x)
{
    Edit::EditService* service = System::Singleton<Edit::EditService>::getInstance();
    if (!target.object || service == nullptr || !service->getCurrentScene()) {
        return;
    }
    const Edit::ObjectFrameSection& frames = target.object->frame;
    // Widened to 64 bits because pixels times frames can exceed 32 bits for a long object.
    const std::int64_t product = std::int64_t(x - kPlotMargin) * (frames.end - frames.start);
    const float step = static_cast<float>(product) / static_cast<float>(std::max(1, plotWidth));
    std::int64_t frame = frames.start + std::llround(step);
    frame = std::clamp<std::int64_t>(frame, frames.start, frames.end);
    const Edit::Scene& scene = *service->getCurrentScene();
    // The scene limit is applied after the object's, so it wins where the object reaches past the
    // last frame.
    frame = std::clamp<std::int64_t>(frame, 0, std::max(0, scene.layers.lastFrame));
    if (frame != scene.view.cursorFrame) {
        service->setCursorFrame(static_cast<std::int32_t>(frame));
    }
}

// Measures pixel distances to each point and its drawn handle ends and keeps the nearest within
// reach. The result is stored in hoverKind and hoverIndex, which presses, painting and the context
// menu read.
bool EffectTimeSettingControl::hitTest(std::int32_t mx, std::int32_t my)
{
    std::int32_t kind = None;
    std::int32_t index = -1;
    if (target.item != nullptr && points.size() >= 2) {
        std::int32_t best = kPickPixels;
        const double w = plotWidth;
        const double h = plotHeight;
        const auto distance = [mx, my](double px, double py) {
            return static_cast<std::int32_t>(std::hypot(px - mx, py - my));
        };
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Anchor& p = points[i];
            const double px = kPlotMargin + w * p.x;
            const double py = kPlotMargin + h * (1.0 - p.y);
            const double vx = w * p.handleX;
            // Negated because screen y grows downwards while curve y grows upwards.
            const double vy = -(h * p.handleY);
            const bool first = i == 0;
            const bool last = i + 1 == points.size();
            const auto consider = [&](std::int32_t d, std::int32_t k) {
                // Strictly less, so on a tie the part considered first wins: outgoing end,
                // incoming end, then the point. A handle of zero length can thus still be pulled
                // out from under its point.
                if (d < best) {
                    best = d;
                    kind = k;
                    index = static_cast<std::int32_t>(i);
                }
            };
            if (!last) {
                consider(distance(px + vx, py + vy), Outgoing);
            }
            if (!first) {
                consider(distance(px - vx, py - vy), Incoming);
            }
            consider(distance(px, py), first || last ? EndPoint : InnerPoint);
        }
    }
    if (kind == hoverKind && index == hoverIndex) {
        return false;
    }
    hoverKind = kind;
    hoverIndex = index;
    return true;
}

void EffectTimeSettingControl::onMouseMove(std::int32_t x, std::int32_t y)
{
    if (hitTest(x, y)) {
        procPaint();
    }
}

// Grabs the part found by the last hitTest, or starts moving the frame cursor when nothing is
// hovered. No new hit test is made here.
void EffectTimeSettingControl::onLButtonDown(std::int32_t x, std::int32_t y)
{
    pressX = mouseX = x;
    pressY = mouseY = y;
    if (hoverKind != None && dragKind == None) {
        dragKind = hoverKind;
        dragIndex = hoverIndex;
        // Drag offsets are counted from the press, so each step starts from this copy. Clamping or
        // snapping in one step does not build up in the next.
        dragOrigin = points[static_cast<std::size_t>(hoverIndex)];
        if (mouseCursor != nullptr) {
            mouseCursor->beginCapture(x, y, mouseCursor->getCursor());
        }
        // Opens the group that endDrag commits. The many edits of a drag, which push no undo of
        // their own, become a single step.
        if (Undo::UndoService* undo = System::Singleton<Undo::UndoService>::getInstance()) {
            undo->beginGroup();
            undo->pushEffectUpdate(target.effect);
        }
        return;
    }
    if (target.item != nullptr) {
        framing = true;
        if (mouseCursor != nullptr) {
            mouseCursor->beginCapture(x, y, mouseCursor->getCursor());
        }
        setCursorFrameFromX(x);
    }
}

// dx and dy are total offsets from the press, not from the previous call. The resulting position
// is kept so that endDrag can test what lies under the pointer.
void EffectTimeSettingControl::onMouseDrag(std::int32_t dx, std::int32_t dy)
{
    mouseX = pressX + dx;
    mouseY = pressY + dy;
    if (framing) {
        setCursorFrameFromX(mouseX);
        return;
    }
    dragAnchor(dx, dy);
}

void EffectTimeSettingControl::dragAnchor(std::int32_t dx, std::int32_t dy)
{
    if (dragKind == None || hoverKind == None || points.size() < 2 || dragIndex < 0
        || dragIndex >= static_cast<std::int32_t>(points.size())) {
        return;
    }
    const double w = plotWidth;
    const double h = plotHeight;
    const bool shift = Platform::Ui::isKeyDown(kCurveShiftKey);
    Anchor p = dragOrigin;
    switch (dragKind) {
    case EndPoint:
        p.y = dragOrigin.y - dy / h;
        break;
    case InnerPoint:
        // Shift locks the axis with the smaller movement: dx = 30, dy = -4 moves only in time. On
        // a tie the vertical part is dropped.
        if (shift) {
            (std::abs(dx) < std::abs(dy) ? dx : dy) = 0;
        }
        p.x = dragOrigin.x + dx / w;
        p.y = dragOrigin.y - dy / h;
        break;
    // The incoming end lies at x - handleX, y - handleY, so its signs are opposite to those of the
    // outgoing end. Either way both ends move, since they share one handle.
    case Incoming:
        p.handleX = dragOrigin.handleX - dx / w;
        p.handleY = dragOrigin.handleY + dy / h;
        break;
    case Outgoing:
        p.handleX = dragOrigin.handleX + dx / w;
        p.handleY = dragOrigin.handleY - dy / h;
        break;
    default:
        return;
    }
    if ((dragKind == Incoming || dragKind == Outgoing) && shift) {
        // Compared in pixels rather than curve units, so the axis kept is the one that looks
        // longer even when the plot is not square.
        if (std::abs(static_cast<float>(h * p.handleY)) > std::abs(static_cast<float>(w * p.handleX))) {
            p.handleX = 0.0;
        } else {
            p.handleY = 0.0;
        }
    }
    // Snapping comes before clampAnchor, so a snapped x still cannot pass a neighbour. For an end
    // point the snapped x has no effect, because its x is pinned to 0 or 1.
    if (dragKind == EndPoint || dragKind == InnerPoint) {
        snapTime(p);
        snapValue(p);
    }
    const auto index = static_cast<std::size_t>(dragIndex);
    edit(false, [&] {
        clampAnchor(points, index, p);
        writeParams(getControlParams());
    });
}

// Candidates are the frame cursor and, if displayed, the section times. The cursor entry is -1
// while outside the object; a point snapped to it is still brought back into range by clampAnchor.
void EffectTimeSettingControl::snapTime(Anchor& point) const
{
    std::vector<double> candidates{static_cast<double>(cursorRatio)};
    if (displaySectionTime != 0) {
        const std::vector<double> times = sectionTimes();
        candidates.insert(candidates.end(), times.begin(), times.end());
    }
    double best = candidates.front();
    for (const double c : candidates) {
        if (std::abs(c - point.x) < std::abs(best - point.x)) {
            best = c;
        }
    }
    if (plotWidth * std::abs(best - point.x) < kSnapPixels) {
        point.x = best;
    }
}

// Candidates are the nearer border, the section positions if displayed, and the heights of the
// other points. Reach is measured in pixels: in a plot 200 high, 8 pixels are 0.04 of the value
// range.
void EffectTimeSettingControl::snapValue(Anchor& point) const
{
    std::vector<double> candidates{point.y < 0.5 ? 0.0 : 1.0};
    if (displaySectionPosition != 0) {
        const std::vector<double> positions = sectionPositions();
        candidates.insert(candidates.end(), positions.begin(), positions.end());
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The dragged point is left out, since its height from the previous step would be a
        // candidate and hold it in place during slow drags.
        if (static_cast<std::int32_t>(i) != dragIndex) {
            candidates.push_back(points[i].y);
        }
    }
    double best = candidates.front();
    for (const double c : candidates) {
        if (std::abs(c - point.y) < std::abs(best - point.y)) {
            best = c;
        }
    }
    if (plotHeight * std::abs(best - point.y) < kSnapPixels) {
        point.y = best;
    }
}

// Reached from both key release and capture end. Clearing dragKind makes a second call return
// early, so the undo group is committed once. Cursor scrubbing opened no group and just drops its
// flag.
void EffectTimeSettingControl::endDrag()
{
    framing = false;
    if (dragKind == None) {
        return;
    }
    dragKind = None;
    if (Undo::UndoService* undo = System::Singleton<Undo::UndoService>::getInstance()) {
        undo->commit();
    }
    // Clamping or snapping may have left the part away from the pointer, so the hover is worked
    // out again at the last position.
    if (hitTest(mouseX, mouseY)) {
        procPaint();
    }
}

void EffectTimeSettingControl::onHoldKeyRelease()
{
    endDrag();
}

void EffectTimeSettingControl::onCaptureEnd()
{
    endDrag();
}

void EffectTimeSettingControl::buildContextMenu(Window::BaseMenu& menu, std::int32_t x, std::int32_t y)
{
    const bool bound = target.item != nullptr;
    // The position is converted now and captured by value, because the pointer will have moved by
    // the time an item is chosen. With a plot 200 wide, x = 60 gives 0.25.
    const double px = static_cast<double>(x - kPlotMargin) / plotWidth;
    const double py = 1.0 - static_cast<double>(y - kPlotMargin) / plotHeight;
    const auto enable = [](const Window::MenuItem& item, bool on) {
        Platform::Ui::setItemEnabled(item.menu, item.commandId, on);
    };
    enable(menu.insertItem(L"制御点を追加", [this, px, py] { addAnchor(px, py); }), bound);
    // Copied for the same reason: the hover may change while the menu is open.
    const std::int32_t hovered = hoverIndex;
    enable(menu.insertItem(L"制御点を削除", [this, hovered] { deleteAnchor(hovered); }), bound && hoverKind == InnerPoint);
    menu.insertSeparator();
    enable(menu.insertItem(L"コピー", [this] { copyBuffer = getControlParams(); }), bound);
    enable(menu.insertItem(L"貼り付け", [this] { applyControlParams(copyBuffer); }), bound);
    menu.insertSeparator();
    panel.createWindowMenu(menu);
}

void EffectTimeSettingControl::onContextMenu(std::int32_t x, std::int32_t y)
{
    Window::PopupMenu menu;
    buildContextMenu(menu, x, y);
    menu.show();
}

void EffectTimeSettingControl::drawAnchor(const Anchor& point, bool outgoing, bool incoming, std::int32_t highlight)
{
    const float w = static_cast<float>(plotWidth);
    const float h = static_cast<float>(plotHeight);
    const float px = kPlotMargin + w * static_cast<float>(point.x);
    const float py = kPlotMargin + h * (1.0f - static_cast<float>(point.y));
    const float vx = w * static_cast<float>(point.handleX);
    const float vy = -(h * static_cast<float>(point.handleY));
    const float length = std::hypot(vx, vy);
    // The stroke stops 4 pixels short of the handle end to leave the ring there open: a length of
    // 20 gives 0.8, so 16 pixels are drawn. Below 4 pixels the factor is 0, which also avoids
    // dividing by zero.
    const float shorten = length >= 4.0f ? 1.0f - 4.0f / length : 0.0f;
    const float sx = vx * shorten;
    const float sy = vy * shorten;
    fillEllipse(px, py, 4.0f, 4.0f, brushes->anchor.createResource());
    const Platform::Draw::Brush* line =
        highlight != None ? brushes->anchorSelect.createResource() : brushes->anchor.createResource();
    if (incoming) {
        const Platform::Draw::PointF stroke[2] = {{px - sx, py - sy}, {px, py}};
        drawOpenPath(stroke, 2, line, 2.0f);
        drawCircle(px - vx, py - vy, 3.5f, brushes->anchorOut.createResource(), 2.0f);
    }
    if (outgoing) {
        const Platform::Draw::PointF stroke[2] = {{px, py}, {px + sx, py + sy}};
        drawOpenPath(stroke, 2, line, 2.0f);
        drawCircle(px + vx, py + vy, 3.5f, brushes->anchorIn.createResource(), 2.0f);
    }
    // The highlighted part is filled last, over the normal drawing of the same point.
    if (highlight == Outgoing) {
        fillEllipse(px + vx, py + vy, 4.5f, 4.5f, brushes->anchorIn.createResource());
    } else if (highlight == Incoming) {
        fillEllipse(px - vx, py - vy, 4.5f, 4.5f, brushes->anchorOut.createResource());
    } else if (highlight == EndPoint || highlight == InnerPoint) {
        fillEllipse(px, py, 5.0f, 5.0f, brushes->anchorSelect.createResource());
    }
}

// Paints from back to front: plot area, midlines, section marks, frame cursor, curve, then points
// and handles.
void EffectTimeSettingControl::procPaint()
{
    if (!visible || fullRect.width <= 0 || fullRect.height <= 0 || !preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    fillArea(brushes->background.createResource());
    const std::int32_t w = plotWidth;
    const std::int32_t h = plotHeight;
    if (w <= 0 || h <= 0) {
        return;
    }
    fillRectangle(kPlotMargin, kPlotMargin, static_cast<float>(w + 11), static_cast<float>(h + 11),
                  brushes->grouping.createResource());
    drawRectangle(kPlotMargin, kPlotMargin, w + 11, h + 11, brushes->border.createResource(), 1, nullptr);
    const Platform::Draw::Brush* half = brushes->borderHalf.createResource();
    const Platform::Draw::StrokeStyle* dash = StrokeStyle->strokeStyles.dashStyle.createResource();
    // The centre is kPlotMargin + h / 2, written as (h + 20) / 2, so h = 200 gives 110. The 20 is
    // twice kPlotMargin and has to change with it.
    drawLine(kPlotMargin, (h + 20) / 2, w + kPlotMargin, (h + 20) / 2, half, 1, dash);
    drawLine((w + 20) / 2, kPlotMargin, (w + 20) / 2, h + kPlotMargin, half, 1, dash);
    // An unbound panel has no points and shows only the empty grid. sampleCurve below needs at
    // least two.
    if (points.size() < 2) {
        return;
    }
    if (target.object) {
        const std::vector<double> times = displaySectionTime != 0 ? sectionTimes() : std::vector<double>{};
        for (const double t : times) {
            const auto x = static_cast<std::int32_t>(std::lround(t * w + kPlotMargin));
            drawLine(x, kPlotMargin, x, h + kPlotMargin, half, 1, nullptr);
        }
        if (displaySectionPosition != 0) {
            const std::vector<double> positions = sectionPositions();
            for (const double position : positions) {
                const auto y = static_cast<std::int32_t>(std::lround((1.0 - position) * h + kPlotMargin));
                drawLine(kPlotMargin, y, w + kPlotMargin, y, half, 1, nullptr);
            }
            // Dots mark where a section's time and value lines cross. The lists are paired by
            // index, so they are drawn only when both have the same length.
            if (displaySectionTime != 0 && times.size() == positions.size()) {
                for (std::size_t j = 0; j < times.size(); ++j) {
                    fillCircle(static_cast<std::int32_t>(std::lround(times[j] * w + kPlotMargin)),
                               static_cast<std::int32_t>(std::lround((1.0 - positions[j]) * h + kPlotMargin)), 6, half);
                }
            }
        }
    }
    if (cursorRatio >= 0.0f) {
        const std::int32_t x = static_cast<std::int32_t>(std::lround(w * cursorRatio)) + kPlotMargin;
        drawLine(x, 0, x, fullRect.height, brushes->frameCursor.createResource(), 1, nullptr);
    }
    // About one sample every three pixels: w = 300 gives 100 steps and 101 vertices, with the last
    // exactly at x = 1. Plots narrower than 3 pixels get no curve.
    const std::int32_t steps = w / 3;
    if (steps > 0) {
        std::vector<Platform::Draw::PointF> curve;
        curve.reserve(static_cast<std::size_t>(steps) + 1);
        for (std::int32_t j = 0; j <= steps; ++j) {
            const double tx = static_cast<double>(j) / steps;
            const double y = sampleCurve(points, tx);
            curve.push_back({static_cast<float>(kPlotMargin + w * tx), static_cast<float>(kPlotMargin + h * (1.0 - y))});
        }
        drawOpenPath(curve.data(), static_cast<std::int32_t>(curve.size()), brushes->anchor.createResource(), 1.0f);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        drawAnchor(points[i], i + 1 < points.size(), i > 0, None);
    }
    // Drawn a second time so that the hovered point lies above its neighbours. The range is
    // checked because replacing the list leaves hoverIndex as it was.
    if (hoverIndex >= 0 && hoverIndex < static_cast<std::int32_t>(points.size())) {
        const auto i = static_cast<std::size_t>(hoverIndex);
        drawAnchor(points[i], i + 1 < points.size(), i > 0, hoverKind);
    }
}

}  // namespace Component
