/*
 * Collects the handles and guide lines of a frame and works out where they sit on the canvas and
 * which points hit them. The add methods bring positions into clip space, drop or cut what lies
 * behind the near plane, and store an item with its undivided clip points. AnchorList::layout then
 * has each item turn those points into canvas pixels in screenPoints, which hitTest reads. Layout
 * therefore has to run after the adds and again whenever the frame rectangle changes; an item not
 * yet placed is hit nowhere. An add that stores nothing returns a shared blank item instead.
 */
#include "render/AnchorList.h"

#include <algorithm>
#include <cmath>

namespace Anchor {

namespace Math = Platform::Math;

namespace {

// w / z - 1: above 0 in front of the near plane.
float frontMargin(const Math::Vector4& clip)
{
    // Depth equals w on the near plane and falls with distance: z 1 with w 4 gives 3, z 4 with w 1
    // gives -0.75. A z of 0 gives no finite margin, which is why the cutting code tests for that
    // first.
    return clip.w / clip.z - 1.0f;
}

// Where the segment from a to b meets the near plane, given their margins.
Math::Vector4 nearPlaneCut(const Math::Vector4& a, const Math::Vector4& b, float marginA, float marginB)
{
    // Callers pass two finite margins of which exactly one is above 0, so the divisor is never 0
    // and t stays between 0 and 1: margins 3 and -1 give 0.75. The result keeps its own w, since
    // the division by w waits until layout.
    const float t = marginA / (marginA - marginB);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

Math::Vector4 sum4(const Math::Vector4& a, const Math::Vector4& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

Math::Vector4 midpoint4(const Math::Vector4& a, const Math::Vector4& b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, (a.w + b.w) * 0.5f};
}

AnchorItem makeAnchorItem(std::int32_t kind, const std::shared_ptr<Edit::Object>& object,
                    const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index, std::uint32_t flags)
{
    AnchorItem item;
    item.kind = kind;
    item.flags = flags;
    item.object = object;
    item.effect = effect;
    item.point = index;
    return item;
}

// The eye of a perspective matrix in its source space; false when the matrix has none there.
bool eyeOf(const Math::Matrix& matrix, Math::Vector4& eye)
{
    // The eye is the one point that lands on x, y and w 0 at once, so sending (0, 0, 1, 0) back
    // through the inverse finds it. A parallel projection yields w 0 here: its eye is at infinity,
    // and the caller must do without one.
    const Math::Vector4 h = Math::transform({0.0f, 0.0f, 1.0f, 0.0f}, Math::inverse(matrix));
    if (h.w == 0.0f || !std::isfinite(h.w)) {
        return false;
    }
    eye = {h.x / h.w, h.y / h.w, h.z / h.w, 1.0f};
    return std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z);
}

}  // namespace

bool AnchorList::isBehind(const Math::Vector4& clip)
{
    // A point exactly on the near plane has margin 0 and counts as behind.
    return frontMargin(clip) <= 0.0f;
}

AnchorItem& AnchorList::none()
{
    // Reset on each call, so whatever a caller wrote into the blank item earlier is gone. Callers
    // can set fields on the result without testing it, and nothing they write reaches the list;
    // those that must know compare the address with empty_.
    empty_ = AnchorItem{};
    return empty_;
}

AnchorItem& AnchorList::add(AnchorItem item)
{
    items_.push_back(std::move(item));
    return items_.back();
}

AnchorItem& AnchorList::addItem(std::int32_t kind, const std::shared_ptr<Edit::Object>& object,
                                const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                const Vector4& local, const Matrix& matrix, std::uint32_t flags)
{
    // Despite the name, screen holds clip coordinates; the division by w and the step to pixels
    // happen in AnchorItem::layout.
    const Vector4 screen = Math::transform(local, matrix);
    if (isBehind(screen)) {
        return none();
    }
    AnchorItem item = makeAnchorItem(kind, object, effect, index, flags);
    item.screen = screen;
    return add(std::move(item));
}

AnchorItem& AnchorList::addPointType9(const std::shared_ptr<Edit::Object>& object,
                                      const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                      const Vector4& local, const Matrix& matrix, std::uint32_t flags)
{
    // The kind decides the reach in hitTest: 9 is hit within 36 pixels of its point, 7 within 20
    // and 8 within 10.
    return addItem(9, object, effect, index, local, matrix, flags | pointFlag);
}

AnchorItem& AnchorList::addFilterPoint(const std::shared_ptr<Edit::Object>& object,
                                       const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                       const Vector4& local, const Matrix& matrix, std::uint32_t flags)
{
    return addItem(7, object, effect, index, local, matrix, flags | pointFlag);
}

AnchorItem& AnchorList::addPointType7(const std::shared_ptr<Edit::Object>& object,
                                      const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                      const Vector4& local, const Matrix& matrix, std::uint32_t flags)
{
    return addItem(7, object, effect, index, local, matrix, flags | pointFlag);
}

AnchorItem& AnchorList::addPointType8(const std::shared_ptr<Edit::Object>& object,
                                      const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                      const Vector4& local, const Matrix& matrix, std::uint32_t flags)
{
    return addItem(8, object, effect, index, local, matrix, flags | pointFlag);
}

AnchorItem& AnchorList::addPositionDot(const std::shared_ptr<Edit::Object>& object,
                                       const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                       const Vector4& local, const Matrix& matrix, std::uint32_t flags)
{
    // Kind 2 has no case in hitTest, so the dot is shown without ever being hit.
    return addItem(2, object, effect, index, local, matrix, flags);
}

AnchorItem& AnchorList::addMarker(const std::shared_ptr<Edit::Object>& object,
                                  const std::shared_ptr<Effect::EffectBase>& effect, const Vector4& local,
                                  const Matrix& matrix, const float* colour)
{
    // A null colour gives the plain dot of kind 2; otherwise colour must point to four floats,
    // which are copied into the item.
    AnchorItem& item = addItem(colour != nullptr ? 3 : 2, object, effect, 0, local, matrix, 0);
    if (colour != nullptr && &item != &empty_) {
        std::copy(colour, colour + 4, item.colour);
    }
    return item;
}

AnchorItem& AnchorList::addPathMarker(const std::shared_ptr<Effect::EffectBase>& effect, const Vector4& clip)
{
    // The point arrives already in clip space, so there is no matrix to apply and only the
    // near-plane test is left.
    if (isBehind(clip)) {
        return none();
    }
    AnchorItem item = makeAnchorItem(13, nullptr, effect, 0, 0);
    item.screen = clip;
    return add(std::move(item));
}

AnchorItem& AnchorList::addPolyline(const std::shared_ptr<Effect::EffectBase>& effect, std::vector<Vector4> points,
                                    bool coloured)
{
    // A line that dips behind the near plane becomes several items, one per visible run. With
    // points front, behind, front, the first run is the first point and a cut, the second a cut
    // and the last point. The caller gets only the last item, so settings made through the
    // returned reference don't reach earlier runs.
    AnchorItem* last = nullptr;
    std::vector<Vector4> run;
    const auto flush = [&] {
        if (run.size() >= 2) {
            AnchorItem item = makeAnchorItem(coloured ? 11 : 12, nullptr, effect, 0, 0);
            item.line = std::move(run);
            last = &add(std::move(item));
        }
        // The vector may just have been moved from; clearing it gives the next run a known empty
        // start, and also drops a lone point that makes no line.
        run.clear();
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector4& p = points[i];
        const float margin = frontMargin(p);
        const bool front = margin > 0.0f;
        if (i > 0) {
            const Vector4& q = points[i - 1];
            const float previous = frontMargin(q);
            const bool previousFront = previous > 0.0f;
            // A cut is needed only where the line changes sides. With a margin that isn't finite
            // no cut can be computed, and the run simply ends or starts at its nearest front
            // point.
            if (front != previousFront && std::isfinite(previous) && std::isfinite(margin)) {
                run.push_back(nearPlaneCut(q, p, previous, margin));
            }
            // Runs after the cut was added, so the finished run reaches up to the plane before it
            // is stored.
            if (!front) {
                flush();
            }
        }
        if (front) {
            run.push_back(p);
        }
    }
    // The last run has no point behind the plane after it to close it.
    flush();
    return last != nullptr ? *last : none();
}

AnchorItem& AnchorList::addQuad(const std::shared_ptr<Edit::Object>& object,
                                const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                const std::array<Vector4, 4>& corners, const Matrix& matrix, std::uint32_t flags)
{
    std::array<Vector4, 4> clip;
    Vector4 sum;
    for (std::size_t i = 0; i < 4; ++i) {
        clip[i] = Math::transform(corners[i], matrix);
        sum = sum4(sum, clip[i]);
    }
    // The polygon's part in front of the near plane.
    std::vector<Vector4> polygon;
    // Walks the edges in order, keeping front corners and adding a cut wherever an edge crosses.
    // One corner behind gives five points (three corners, two cuts), three behind give a triangle,
    // and all four behind leave nothing, which the size test below turns away.
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector4& a = clip[i];
        const Vector4& b = clip[(i + 1) % 4];
        const float marginA = frontMargin(a);
        const float marginB = frontMargin(b);
        if (marginA > 0.0f) {
            polygon.push_back(a);
        }
        if ((marginA > 0.0f) != (marginB > 0.0f) && std::isfinite(marginA) && std::isfinite(marginB)) {
            polygon.push_back(nearPlaneCut(a, b, marginA, marginB));
        }
    }
    if (polygon.size() < 3) {
        return none();
    }
    AnchorItem item = makeAnchorItem(10, object, effect, index, flags | pointFlag);
    // The mean of all four corners, those behind the plane included. Layout places a quad from
    // line alone, so this value doesn't move the outline.
    item.screen = {sum.x * 0.25f, sum.y * 0.25f, sum.z * 0.25f, sum.w * 0.25f};
    item.line = std::move(polygon);
    return add(std::move(item));
}

AnchorItem& AnchorList::addSegment(const std::shared_ptr<Edit::Object>& object,
                                   const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                   const Vector4& from, const Vector4& to, const Vector4& direction,
                                   const Matrix& matrix, const Vector4& origin, std::uint32_t flags)
{
    const Vector4 a = Math::transform(from, matrix);
    const Vector4 b = Math::transform(to, matrix);
    // An axis is dropped as a whole when either end is behind, not cut as a polyline is: a cut end
    // would no longer be the tip that is dragged.
    if (isBehind(a) || isBehind(b)) {
        return none();
    }
    // A drag moves the mouse along the projected axis; its offset in the view plane has only
    // cos² of the axis move that projects there, for an axis at angle θ out of that plane.
    float factor = 1.0f;
    Vector4 eye;
    const Vector4 axis = Math::normalize3(direction);
    // Without an eye, as in a parallel projection, there is no single view ray to measure against
    // and the factor stays 1.
    if (eyeOf(matrix, eye)) {
        const Vector4 view = Math::normalize3({from.x - eye.x, from.y - eye.y, from.z - eye.z, 0.0f});
        const float along = Math::dot3(axis, view);
        const float inPlane = 1.0f - along * along;
        // along is the cosine between axis and view ray, so 0.5 leaves inPlane 0.75 and a factor
        // of 1.33. An axis pointing straight at the eye has inPlane 0; comparing by multiplication
        // picks the cap there without dividing by 0.
        factor = inPlane * maxAxisFactor > 1.0f ? 1.0f / inPlane : maxAxisFactor;
    }
    AnchorItem item = makeAnchorItem(4, object, effect, index, flags);
    item.matrix = matrix;
    // The drag starts from origin, which may differ from both drawn ends.
    item.start = origin;
    item.current = origin;
    item.screen = b;
    // Base first, tip second: layout shortens the second point and hitTest tests it.
    item.line = {a, b};
    item.values[0] = factor;
    return add(std::move(item));
}

AnchorItem& AnchorList::addFrameEdges(const std::shared_ptr<Edit::Object>& object,
                                      const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                      const std::array<Vector4, 4>& corners, const Vector4& centre,
                                      const Matrix& matrix, std::uint32_t flags)
{
    // Where each corner lies: the sides of the rectangle it meets.
    static constexpr std::uint32_t kCornerFlags[4] = {0x80A0, 0x80C0, 0x8120, 0x8140};
    std::array<Vector4, 4> clip;
    for (std::size_t i = 0; i < 4; ++i) {
        clip[i] = Math::transform(corners[i], matrix);
    }
    // The sign of the cross product of the diagonal 0 to 2 and the edge 0 to 1 gives the winding.
    // Corners (-1, 1), (1, 1), (1, -1) at w 1 give 2 * 0 - (-2) * 2 = 4, not mirrored; swapping
    // left and right turns the sign.
    const float ax = clip[2].x - clip[0].x;
    const float ay = clip[2].y - clip[0].y;
    const float bx = clip[1].x - clip[0].x;
    const float by = clip[1].y - clip[0].y;
    if (ax * by - ay * bx < 0.0f) {
        flags |= mirroredFrameFlag;
    }
    // Corners 0 and 2 are opposite, so their midpoint is the middle of the rectangle. The corners
    // must come in order around it, as the neighbour and opposite lookups below also rely on.
    const Vector4 rectangle = midpoint4(corners[0], corners[2]);
    const std::size_t first = items_.size();
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector4& before = clip[(i + 3) % 4];
        const Vector4& after = clip[(i + 1) % 4];
        const auto sameSpot = [&clip, i](const Vector4& other) {
            return other.x == clip[i].x && other.y == clip[i].y;
        };
        // A corner needs both neighbours in view, because layout keeps it apart from them. A
        // corner on the same spot as a neighbour gives no direction to part them in; a rectangle
        // of zero width therefore gets no corner handles at all.
        if (isBehind(clip[i]) || isBehind(before) || isBehind(after) || sameSpot(before) || sameSpot(after)) {
            continue;
        }
        // values 0 to 2 keep the opposite corner and 3 to 5 the offset of centre from the middle
        // of the rectangle, both in the source space of matrix, so a drag has them without the
        // other corners.
        const Vector4& fixed = corners[(i + 2) % 4];
        AnchorItem item = makeAnchorItem(6, object, effect, index, flags | kCornerFlags[i]);
        item.matrix = matrix;
        item.start = {corners[i].x, corners[i].y, corners[i].z, 1.0f};
        item.current = item.start;
        item.screen = clip[i];
        item.line = {before, after};
        item.values[0] = fixed.x;
        item.values[1] = fixed.y;
        item.values[2] = fixed.z;
        item.values[3] = centre.x - rectangle.x;
        item.values[4] = centre.y - rectangle.y;
        item.values[5] = centre.z - rectangle.z;
        add(std::move(item));
    }
    // The first corner stored by this call, which need not be corner 0, as skipped corners leave
    // no gap.
    return items_.size() > first ? items_[first] : none();
}

AnchorItem& AnchorList::addRotationBall(const std::shared_ptr<Edit::Object>& object,
                                        const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                        const Vector4& local, const Matrix& matrix, std::uint32_t flags)
{
    return addItem(5, object, effect, index, local, matrix, flags | pointFlag);
}

AnchorItem& AnchorList::addButton(const std::shared_ptr<Edit::Object>& object,
                                  const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t id,
                                  std::int32_t state)
{
    // A button has no clip position. Its id travels in the index field, and hitTest wants the
    // two-corner rectangle that layout builds for items with screenSpaceFlag.
    AnchorItem item = makeAnchorItem(1, object, effect, id, buttonFlags);
    item.values[0] = static_cast<float>(state);
    item.values[1] = buttonSize;
    item.values[2] = buttonSize;
    return add(std::move(item));
}

void AnchorList::clear()
{
    // Ends the life of the stored items, and with them each reference or pointer to one.
    items_.clear();
}

void AnchorList::layout(const FrameRect& frame, float canvasWidth)
{
    // Shared by reference across the loop: each stacked item takes its place at this height and
    // moves it down, so they stand in list order. A frame starting above the canvas, say at -50,
    // starts the stack at 0 to keep it visible.
    float stackTop = std::max(frame.top, 0.0f);
    for (AnchorItem& item : items_) {
        item.layout(frame, canvasWidth, stackTop);
    }
}

}  // namespace Anchor

namespace Anchor {

namespace {

float anchorDistance(const ScreenPoint& a, const ScreenPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The clip-space points an item is placed from, in the order the drawing and picking read them.
std::vector<Math::Vector4> anchorClipPoints(const AnchorItem& item)
{
    switch (item.kind) {
    case 4:
    case 10:
    case 11:
    case 12:
    case 14:
        return item.line;
    case 6: {
        // The corner, then the corners beside it, which it is kept apart from.
        std::vector<Math::Vector4> points{item.screen};
        // The handle must stay at index 0, where layout pushes it and hitTest looks for it.
        points.insert(points.end(), item.line.begin(), item.line.end());
        return points;
    }
    default:
        return {item.screen};
    }
}

// A sliver or a point of an outline becomes a box of at least minimumBox on each side, along
// its longest edge.
void anchorWidenOutline(std::vector<ScreenPoint>& points, const ScreenPoint& centre)
{
    const std::size_t count = points.size();
    // Thin means a vertex within 1 pixel of the centre, or the centre less than 8 pixels from the
    // line of an edge. An outline of 100 by 10 has its centre 5 from the long edges and is
    // widened; 100 by 20 has 10 and is left alone.
    bool thin = false;
    for (std::size_t i = 0; i < count && !thin; ++i) {
        const ScreenPoint& q = points[i];
        const ScreenPoint& p = points[(i + count - 1) % count];
        if (anchorDistance(q, centre) < 1.0f) {
            thin = true;
            break;
        }
        const float ex = q.x - p.x;
        const float ey = q.y - p.y;
        const float length = std::hypot(ex, ey);
        // The cross product over the edge length is the distance from the line. Two points on one
        // spot have no line, so the distance to the point stands in for it and the division by 0
        // is avoided.
        const float away = length > 0.0f ? std::fabs(ex * (centre.y - p.y) - ey * (centre.x - p.x)) / length
                                         : anchorDistance(p, centre);
        thin = away < 8.0f;
    }
    if (!thin) {
        return;
    }
    ScreenPoint longest;
    // Below any square, so the first edge is taken even when its length is 0.
    float longestSquared = -1.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const ScreenPoint& q = points[i];
        const ScreenPoint& p = points[(i + count - 1) % count];
        const ScreenPoint edge{q.x - p.x, q.y - p.y};
        const float squared = edge.x * edge.x + edge.y * edge.y;
        if (squared > longestSquared) {
            longestSquared = squared;
            longest = edge;
        }
    }
    const float half = AnchorItem::minimumBox / 2.0f;
    // With no edge even a pixel long there is no direction to follow, and a square parallel to the
    // axes is put round the centre.
    if (longestSquared < 1.0f) {
        points = {{centre.x - half, centre.y - half},
                  {centre.x + half, centre.y - half},
                  {centre.x + half, centre.y + half},
                  {centre.x - half, centre.y + half}};
        return;
    }
    // With x passed before y, this rotation lays the longest edge along the turned y axis. For an
    // edge (100, 0) the angle is 90 degrees, so rx is -y and ry is x.
    const float angle = std::atan2(longest.x, longest.y);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float x = points[i].x - centre.x;
        const float y = points[i].y - centre.y;
        const float rx = x * c - y * s;
        const float ry = x * s + y * c;
        minX = i == 0 ? rx : std::min(minX, rx);
        maxX = i == 0 ? rx : std::max(maxX, rx);
        minY = i == 0 ? ry : std::min(minY, ry);
        maxY = i == 0 ? ry : std::max(maxY, ry);
    }
    // Adds only what a side lacks, half at each end, so the long side of a sliver keeps its length
    // and the box grows evenly about the middle.
    const auto widen = [](float& low, float& high) {
        const float missing = AnchorItem::minimumBox - (high - low);
        if (missing > 0.0f) {
            low -= missing / 2.0f;
            high += missing / 2.0f;
        }
    };
    widen(minX, maxX);
    widen(minY, maxY);
    // The inverse of the rotation above, with the centre added back. The result has four corners
    // however many points the outline had.
    const auto back = [&](float x, float y) {
        return ScreenPoint{centre.x + x * c + y * s, centre.y - x * s + y * c};
    };
    points = {back(minX, minY), back(maxX, minY), back(maxX, maxY), back(minX, maxY)};
}

}  // namespace

void AnchorItem::layout(const FrameRect& frame, float canvasWidth, float& stackTop)
{
    screenPoints.clear();
    centre = {};
    spread = 0.0f;
    arrowScale = 0.0f;
    if ((flags & screenSpaceFlag) != 0) {
        // The stack hugs the right edge of the frame, or of the canvas when the frame runs past
        // it: a frame ending at 900 on a canvas 800 wide puts it at 800.
        const float right = std::min(canvasWidth, frame.right);
        const float left = right - AnchorList::buttonSize;
        const float top = stackTop;
        stackTop += AnchorList::buttonSize;
        screenPoints = {{left, top}, {right, top + AnchorList::buttonSize}};
    } else {
        const float cx = frame.centreX();
        const float cy = frame.centreY();
        const float hw = frame.halfWidth();
        const float hh = frame.halfHeight();
        for (const Math::Vector4& clip : anchorClipPoints(*this)) {
            const float x = clip.x / clip.w;
            const float y = clip.y / clip.w;
            // A point on the eye's plane has no place on the screen: the item is not shown.
            if (!std::isfinite(x) || !std::isfinite(y)) {
                // Points placed before the bad one go too, so no half-placed item remains and
                // hitTest sees none.
                screenPoints.clear();
                return;
            }
            // Clip y runs up and canvas y down, hence the minus: y 1 lands on the top edge of the
            // frame, x -1 on the left.
            screenPoints.push_back({cx + x * hw, cy - y * hh});
        }
    }
    if (screenPoints.empty()) {
        return;
    }
    for (const ScreenPoint& point : screenPoints) {
        centre.x += point.x;
        centre.y += point.y;
    }
    // The mean is taken before the adjustments below and isn't renewed after them; the widening of
    // an outline turns about it.
    centre.x /= static_cast<float>(screenPoints.size());
    centre.y /= static_cast<float>(screenPoints.size());
    if (kind == 10 && screenPoints.size() >= 3) {
        anchorWidenOutline(screenPoints, centre);
        for (const ScreenPoint& point : screenPoints) {
            spread = std::max(spread, anchorDistance(point, centre));
        }
    } else if (kind == 6 && screenPoints.size() >= 2) {
        // A copy, so both pushes are measured from the original place and the second isn't
        // affected by the first.
        const ScreenPoint handle = screenPoints[0];
        for (std::size_t i = 1; i < screenPoints.size(); ++i) {
            const float t = anchorDistance(handle, screenPoints[i]);
            if (t > 0.0f && t < minimumBox) {
                // Moves the handle away by half of what is missing. The neighbour's own item does
                // the same the other way, so together they reach minimumBox. Each works from
                // unpushed points, so the order of the items doesn't matter. Distance 0 is left
                // out above, having no direction.
                const float push = (minimumBox - t) / 2.0f / t;
                screenPoints[0].x += (handle.x - screenPoints[i].x) * push;
                screenPoints[0].y += (handle.y - screenPoints[i].y) * push;
            }
        }
    } else if (kind == 4 && screenPoints.size() >= 2) {
        const ScreenPoint base = screenPoints[0];
        ScreenPoint& tip = screenPoints[1];
        const float length = anchorDistance(base, tip);
        // Shortens a long axis to arrowLength in its own direction; hitTest then finds the tip
        // where it is shown, not at the projected end.
        if (length > arrowLength) {
            tip.x = base.x + (tip.x - base.x) * arrowLength / length;
            tip.y = base.y + (tip.y - base.y) * arrowLength / length;
        }
        const float drawn = anchorDistance(base, tip);
        // 1 for an arrow at full length, 2 for one foreshortened to half, and 0 when base and tip
        // meet, where there is nothing to scale.
        arrowScale = drawn > 0.0f ? arrowLength / drawn : 0.0f;
    }
}

bool AnchorItem::hitTest(float x, float y) const
{
    if (screenPoints.empty()) {
        return false;
    }
    const auto squared = [&](const ScreenPoint& p) { return (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y); };
    const ScreenPoint& first = screenPoints[0];
    switch (kind) {
    case 1:
        return screenPoints.size() >= 2 && first.x <= x && x <= screenPoints[1].x && first.y <= y &&
               y <= screenPoints[1].y;
    case 4:
        // Radii are compared squared, which saves the root: 25 is a reach of 5 pixels round the
        // tip.
        return screenPoints.size() >= 2 && squared(screenPoints[1]) <= 25.0f;
    case 5:
        return squared(first) <= 256.0f;
    case 6:
        return std::fabs(x - first.x) <= 6.0f && std::fabs(y - first.y) <= 6.0f;
    case 7:
        return squared(first) <= 400.0f;
    case 8:
        return squared(first) <= 100.0f;
    case 9:
        return squared(first) <= 1296.0f;
    case 10: {
        // Counts the edges to the right of the point, up and down with opposite signs. In the
        // square (0, 0), (10, 0), (10, 10), (0, 10), the point (5, 5) meets only the edge at x 10
        // and gets 1; (-5, 5) meets both sides, which cancel to 0. Either direction round the
        // outline works.
        std::int32_t winding = 0;
        const std::size_t count = screenPoints.size();
        for (std::size_t i = 0; i < count; ++i) {
            const ScreenPoint& p = screenPoints[(i + count - 1) % count];
            const ScreenPoint& q = screenPoints[i];
            // A level edge can't be crossed by a level ray, and its zero height would be the
            // divisor below.
            if (p.y == q.y) {
                continue;
            }
            const bool left = x - p.x < (y - p.y) * (q.x - p.x) / (q.y - p.y);
            // Each edge owns its smaller y but not its larger one, so a ray through a shared
            // vertex isn't counted twice.
            if (p.y <= y && y < q.y && left) {
                ++winding;
            } else if (q.y <= y && y < p.y && left) {
                --winding;
            }
        }
        return winding != 0;
    }
    default:
        // Lines, dots and markers end here: they are shown but can't be hit.
        return false;
    }
}

}  // namespace Anchor
