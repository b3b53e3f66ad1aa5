#include "render/AnchorList.h"

#include <algorithm>
#include <cmath>

namespace Anchor {

namespace Math = Platform::Math;

namespace {

// w / z - 1: above 0 in front of the near plane.
float frontMargin(const Math::Vector4& clip)
{
    return clip.w / clip.z - 1.0f;
}

// Where the segment from a to b meets the near plane, given their margins.
Math::Vector4 nearPlaneCut(const Math::Vector4& a, const Math::Vector4& b, float marginA, float marginB)
{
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
    return frontMargin(clip) <= 0.0f;
}

AnchorItem& AnchorList::none()
{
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
    return addScriptPoint(7, object, effect, index, local, matrix, flags);
}

AnchorItem& AnchorList::addPointType8(const std::shared_ptr<Edit::Object>& object,
                                      const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                      const Vector4& local, const Matrix& matrix, std::uint32_t flags)
{
    return addScriptPoint(8, object, effect, index, local, matrix, flags);
}

AnchorItem& AnchorList::addScriptPoint(std::int32_t kind, const std::shared_ptr<Edit::Object>& object,
                                       const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                       const Vector4& local, const Matrix& matrix, std::uint32_t flags)
{
    AnchorItem item = makeAnchorItem(kind, object, effect, index, flags);
    item.screen = Math::transform(local, matrix);
    return add(std::move(item));
}

AnchorItem& AnchorList::addPositionDot(const std::shared_ptr<Edit::Object>& object,
                                       const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                       const Vector4& local, const Matrix& matrix, std::uint32_t flags)
{
    return addItem(2, object, effect, index, local, matrix, flags);
}

AnchorItem& AnchorList::addMarker(const std::shared_ptr<Edit::Object>& object,
                                  const std::shared_ptr<Effect::EffectBase>& effect, const Vector4& local,
                                  const Matrix& matrix, const float* colour)
{
    AnchorItem& item = addItem(colour != nullptr ? 3 : 2, object, effect, 0, local, matrix, 0);
    if (colour != nullptr && &item != &empty_) {
        std::copy(colour, colour + 4, item.colour);
    }
    return item;
}

AnchorItem& AnchorList::addPathMarker(const std::shared_ptr<Effect::EffectBase>& effect, const Vector4& clip)
{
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
    AnchorItem* last = nullptr;
    std::vector<Vector4> run;
    const auto flush = [&] {
        if (run.size() >= 2) {
            AnchorItem item = makeAnchorItem(coloured ? 11 : 12, nullptr, effect, 0, 0);
            item.line = std::move(run);
            last = &add(std::move(item));
        }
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
            if (front != previousFront && std::isfinite(previous) && std::isfinite(margin)) {
                run.push_back(nearPlaneCut(q, p, previous, margin));
            }
            if (!front) {
                flush();
            }
        }
        if (front) {
            run.push_back(p);
        }
    }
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
    AnchorItem item = makeAnchorItem(10, object, effect, index, flags);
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
    if (isBehind(a) || isBehind(b)) {
        return none();
    }
    // A drag moves the mouse along the projected axis; its offset in the view plane has only
    // cos² of the axis move that projects there, for an axis at angle θ out of that plane.
    float factor = 1.0f;
    Vector4 eye;
    const Vector4 axis = Math::normalize3(direction);
    if (eyeOf(matrix, eye)) {
        const Vector4 view = Math::normalize3({from.x - eye.x, from.y - eye.y, from.z - eye.z, 0.0f});
        const float along = Math::dot3(axis, view);
        const float inPlane = 1.0f - along * along;
        factor = inPlane * maxAxisFactor > 1.0f ? 1.0f / inPlane : maxAxisFactor;
    }
    AnchorItem item = makeAnchorItem(4, object, effect, index, flags);
    item.matrix = matrix;
    item.start = origin;
    item.current = origin;
    item.screen = b;
    item.line = {a, b};
    item.values[0] = factor;
    return add(std::move(item));
}

AnchorItem& AnchorList::addFrameEdges(const std::shared_ptr<Edit::Object>& object,
                                      const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                      const std::array<Vector4, 4>& corners, const Vector4& centre,
                                      const Matrix& matrix, std::uint32_t flags)
{
    std::array<Vector4, 4> sides;
    std::array<Vector4, 4> clip;
    for (std::size_t i = 0; i < 4; ++i) {
        sides[i] = midpoint4(corners[i], corners[(i + 1) % 4]);
        clip[i] = Math::transform(corners[i], matrix);
        if (isBehind(clip[i])) {
            return none();
        }
    }
    const Vector4 rectangle = midpoint4(sides[0], sides[2]);
    const std::size_t first = items_.size();
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector4& fixed = sides[(i + 2) % 4];
        AnchorItem item = makeAnchorItem(6, object, effect, index, flags);
        item.matrix = matrix;
        item.start = {sides[i].x, sides[i].y, sides[i].z, 1.0f};
        item.current = item.start;
        item.screen = Math::transform(item.start, matrix);
        item.line = {clip[i], clip[(i + 1) % 4]};
        item.values[0] = fixed.x;
        item.values[1] = fixed.y;
        item.values[2] = fixed.z;
        item.values[3] = centre.x - rectangle.x;
        item.values[4] = centre.y - rectangle.y;
        item.values[5] = centre.z - rectangle.z;
        add(std::move(item));
    }
    return items_[first];
}

AnchorItem& AnchorList::addRotationBall(const std::shared_ptr<Edit::Object>& object,
                                        const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t index,
                                        const Vector4& local, const Matrix& matrix, std::uint32_t flags)
{
    return addItem(5, object, effect, index, local, matrix, flags);
}

AnchorItem& AnchorList::addButton(const std::shared_ptr<Edit::Object>& object,
                                  const std::shared_ptr<Effect::EffectBase>& effect, std::int32_t id,
                                  std::int32_t state)
{
    AnchorItem item = makeAnchorItem(1, object, effect, id, buttonFlags);
    item.values[0] = static_cast<float>(state);
    item.values[1] = buttonSize;
    item.values[2] = buttonSize;
    return add(std::move(item));
}

void AnchorList::clear()
{
    items_.clear();
}

}  // namespace Anchor
