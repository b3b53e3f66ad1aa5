/*
 * Paints a preview's anchors onto the canvas. A snapshot of the panel, selection and settings is
 * taken first and passed in with the anchor list and the hovered item. The ordinary pass clips to
 * the canvas, orders the items by kind and picks a colour and line for each, leaving the shape to
 * a switch on the kind; the hovered item is then drawn on top with stronger lines. Shapes are
 * given relative to the canvas, and the small helpers at the end add the canvas origin just before
 * drawing. Brushes and pictures come from the canvas's own sets.
 */
#include "panel/preview/AnchorPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/Exception.h"
#include "core/Singleton.h"
#include "media/resource/StyleBrushSet.h"
#include "media/resource/StyleImageSet.h"
#include "panel/property/SettingComponent.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/Brush.h"
#include "platform/draw/PathGeometry.h"
#include "platform/draw/Surface.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "window/WindowControlRenderTarget.h"

namespace Component {

namespace {

using Platform::Draw::PointF;

// Keeps an item out of the ordinary pass only; when hovered it is still drawn.
constexpr std::uint32_t kPaintNeverDrawn = 0x8000000;
// Such an item appears in the ordinary pass only as the whole-object handle of a selected object.
constexpr std::uint32_t kPaintSelectedOnly = 0x20000000;
constexpr std::uint32_t kPaintAxisX = 0x4;
constexpr std::uint32_t kPaintAxisY = 0x8;
constexpr std::uint32_t kPaintAxisZ = 0x10;

// An outline is stroked first in the edge brush and then over it in the colour. Growth 0.6 leaves
// 0.3 of edge on either side, and the fixed edge width 3.0 is the thick 2.4 plus the same 0.6.
constexpr float kPaintThin = 1.2f;
constexpr float kPaintThick = 2.4f;
constexpr float kPaintEdgeThick = 3.0f;
constexpr float kPaintEdgeGrowth = 0.6f;
constexpr float kPaintRingRadius = 60.0f;
constexpr float kPaintRingWidth = 6.0f;
constexpr int kPaintRingSegments = 32;

// The style pictures' places (StyleImageSet::resourceIds) of the button states 0-4:
// resources 137, 136, 138, 147 and 148.
constexpr std::array<std::size_t, 5> kPaintButtonPictures = {2, 0, 1, 10, 11};

bool paintIsWholeObject(const Anchor::AnchorItem& item)
{
    return item.point == Anchor::AnchorItem::wholeObject;
}

// Compares ownership instead of the pointers' targets, so no lock is needed; two items without an
// effect count as having the same owner.
bool paintSameOwner(const Anchor::AnchorItem& a, const Anchor::AnchorItem& b)
{
    return !a.effect.owner_before(b.effect) && !b.effect.owner_before(a.effect);
}

std::vector<PointF> paintPoints(const Anchor::AnchorItem& item)
{
    std::vector<PointF> points;
    points.reserve(item.screenPoints.size());
    for (const Anchor::ScreenPoint& point : item.screenPoints) {
        points.push_back({point.x, point.y});
    }
    return points;
}

float paintDot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

bool paintIsZero(const float* a)
{
    return a[0] == 0.0f && a[1] == 0.0f && a[2] == 0.0f;
}

// Null and brushes that are not solid both give the default colour, since dynamic_cast returns
// null for either.
Platform::Draw::Color paintColourOf(const Platform::Draw::Brush* brush)
{
    const auto* solid = dynamic_cast<const Platform::Draw::SolidColorBrush*>(brush);
    return solid != nullptr ? solid->getColor() : Platform::Draw::Color{};
}

// Restores the canvas's clip however the drawing ends.
class PaintClip {
public:
    PaintClip(Platform::Draw::Surface& surface, const Platform::Draw::RectF& rect) : surface_(surface)
    {
        surface_.pushAxisAlignedClip(rect);
    }
    ~PaintClip() { surface_.popAxisAlignedClip(); }
    PaintClip(const PaintClip&) = delete;
    PaintClip& operator=(const PaintClip&) = delete;

private:
    Platform::Draw::Surface& surface_;
};

}  // namespace

// Without a settings panel or edit service the matching fields keep their defaults. A section
// index of -1 means the panel shows no object, which turns off the section colours in kindColour.
AnchorPaintState AnchorPaintState::current()
{
    AnchorPaintState state;
    if (const auto* panel = System::Singleton<SettingComponent>::getInstance()) {
        state.sectionIndex = panel->showsObject() ? panel->currentSectionIndex : -1;
        state.sectionViewMode = panel->sectionViewMode;
    }
    if (const auto* edit = System::Singleton<Edit::EditService>::getInstance()) {
        state.hideOtherAnchors = edit->settings.mouseHoverHideOtherAnchor != 0;
        if (const std::shared_ptr<Edit::Scene>& scene = edit->getCurrentScene()) {
            for (const std::shared_ptr<Edit::Object>& object : scene->view.selection.objects) {
                // Raw pointers, held only to be compared; the snapshot does not keep the objects
                // alive, so take a fresh one for each drawing.
                state.selected.push_back(object.get());
            }
        }
    }
    return state;
}

// A null object, as from an anchor whose object has expired, is never selected.
bool AnchorPaintState::isSelected(const Edit::Object* object) const
{
    return object != nullptr && std::find(selected.begin(), selected.end(), object) != selected.end();
}

AnchorPainter::AnchorPainter(Window::WindowControlRenderTarget& canvas) : canvas_(canvas) {}

const Platform::Draw::Bitmap* AnchorPainter::getImageBitmap(Resource::StyleImageSet& images, std::int32_t state)
{
    if (state < 0 || state >= static_cast<std::int32_t>(kPaintButtonPictures.size())) {
        throw System::makeException("Anchor::AnchorItem::getImageBitmap", "invalid anchor image");
    }
    return images.bitmaps[kPaintButtonPictures[static_cast<std::size_t>(state)]].createResource();
}

void AnchorPainter::draw(const Anchor::AnchorList& list, const Anchor::AnchorItem* hovered,
                         const AnchorPaintState& state)
{
    Platform::Draw::Surface* surface = canvas_.target;
    if (list.getItems().empty() || surface == nullptr || canvas_.brushes == nullptr) {
        return;
    }
    const float left = static_cast<float>(canvas_.originX);
    const float top = static_cast<float>(canvas_.originY);
    const PaintClip clip(*surface, {left, top, left + static_cast<float>(canvas_.fullRect.width),
                                    top + static_cast<float>(canvas_.fullRect.height)});
    // Pointers into the list, so the list must not change until drawing ends.
    std::vector<const Anchor::AnchorItem*> order;
    const Anchor::AnchorItem* hoveredItem = nullptr;
    for (const Anchor::AnchorItem& item : list.getItems()) {
        // drawItem reads the first point of several kinds without checking, so items with no
        // points must be dropped here. For the same reason a hovered item counts only if it is
        // found in this list with points.
        if (item.screenPoints.empty()) {
            continue;
        }
        if ((item.flags & kPaintNeverDrawn) == 0) {
            order.push_back(&item);
        }
        if (&item == hovered) {
            hoveredItem = &item;
        }
    }
    // Higher kinds land on top of lower ones; the stable sort keeps list order within a kind, so
    // equal kinds overlap the same way on each draw.
    std::stable_sort(order.begin(), order.end(),
                     [](const Anchor::AnchorItem* a, const Anchor::AnchorItem* b) { return a->kind < b->kind; });
    Resource::StyleBrushSet& brushes = *canvas_.brushes;
    const Platform::Draw::StrokeStyle* dashed = StrokeStyle->strokeStyles.dotStyle.createResource();
    for (const Anchor::AnchorItem* shown : order) {
        const Anchor::AnchorItem& item = *shown;
        const Edit::Object* object = item.object.lock().get();
        // Tested before the two skips below, so a selected object's handle shows even with
        // kPaintSelectedOnly set or while other anchors are hidden.
        if (paintIsWholeObject(item) && (item.flags & Anchor::AnchorItem::objectHandleFlag) != 0 && state.isSelected(object)) {
            drawItem(item, {brushes.anchorSelect.createResource(), kPaintThick, nullptr}, false);
            continue;
        }
        if ((item.flags & kPaintSelectedOnly) != 0) {
            continue;
        }
        // Hiding spares screen-space items and those with the hovered item's owner, the hovered
        // item itself included.
        if (state.hideOtherAnchors && hoveredItem != nullptr && (item.flags & Anchor::AnchorItem::screenSpaceFlag) == 0 &&
            !paintSameOwner(item, *hoveredItem)) {
            continue;
        }
        // Items that are not whole objects get dashes, but only kinds 7 to 11 stroke with them.
        drawItem(item, {kindColour(item, state), kPaintThin, paintIsWholeObject(item) ? nullptr : dashed}, false);
    }
    if (hoveredItem != nullptr) {
        drawItem(*hoveredItem, {hoverColour(*hoveredItem, state), kPaintThick, nullptr}, true);
    }
}

const Platform::Draw::Brush* AnchorPainter::kindColour(const Anchor::AnchorItem& item, const AnchorPaintState& state)
{
    Resource::StyleBrushSet& brushes = *canvas_.brushes;
    switch (item.kind) {
    case 9:
    case 10:
        // With section 3 current, point 3 takes anchorIn and, in view mode 2 only, point 4 takes
        // anchorOut; other points fall through to the plain anchor colour.
        if (item.point >= 0 && item.point <= Anchor::AnchorItem::lastSectionIndex && state.sectionIndex >= 0) {
            if (item.point == state.sectionIndex) {
                return brushes.anchorIn.createResource();
            }
            if (state.sectionViewMode == 2 && item.point == state.sectionIndex + 1) {
                return brushes.anchorOut.createResource();
            }
        }
        break;
    case 4:
        if ((item.flags & kPaintAxisX) != 0) {
            return brushes.handleX.createResource();
        }
        if ((item.flags & kPaintAxisY) != 0) {
            return brushes.handleY.createResource();
        }
        if ((item.flags & kPaintAxisZ) != 0) {
            return brushes.handleZ.createResource();
        }
        break;
    default:
        break;
    }
    return brushes.anchor.createResource();
}

const Platform::Draw::Brush* AnchorPainter::hoverColour(const Anchor::AnchorItem& item, const AnchorPaintState& state)
{
    Resource::StyleBrushSet& brushes = *canvas_.brushes;
    if (item.kind == 4) {
        if ((item.flags & kPaintAxisX) != 0) {
            return brushes.handleXHover.createResource();
        }
        if ((item.flags & kPaintAxisY) != 0) {
            return brushes.handleYHover.createResource();
        }
        if ((item.flags & kPaintAxisZ) != 0) {
            return brushes.handleZHover.createResource();
        }
    }
    // A selected object's handle keeps its selection colour under the mouse, so hovering does not
    // make it look unselected.
    if (paintIsWholeObject(item) && (item.flags & Anchor::AnchorItem::objectHandleFlag) != 0 && state.isSelected(item.object.lock().get())) {
        return brushes.anchorSelect.createResource();
    }
    return brushes.anchorHover.createResource();
}

// Needs at least one screen point, which draw ensures, and a non-null pen colour. Outlined kinds
// stroke the edge before the colour, since the wider edge would otherwise cover it. Some kinds use
// fixed widths or colours of their own and ignore that part of the pen.
void AnchorPainter::drawItem(const Anchor::AnchorItem& item, const Pen& pen, bool emphasised)
{
    const std::vector<PointF> p = paintPoints(item);
    Resource::StyleBrushSet& brushes = *canvas_.brushes;
    const Platform::Draw::Brush& edge = *brushes.anchorEdge.createResource();
    const Platform::Draw::Brush& c = *pen.colour;
    const float w = pen.width;
    switch (item.kind) {
    case 1: {
        if (p.size() < 2) {
            return;
        }
        const Platform::Draw::RectF box{p[0].x, p[0].y, p[1].x, p[1].y};
        // The picture belongs to the ordinary pass; hovering adds just a frame around it.
        if (!emphasised) {
            const Platform::Draw::Bitmap* picture =
                getImageBitmap(*canvas_.images, static_cast<std::int32_t>(item.values[0]));
            if (picture != nullptr) {
                // drawBitmap is called directly, so the corners are shifted here; the helpers used
                // for the frame shift by themselves.
                const PointF at = onSurface(p[0]);
                const PointF end = onSurface(p[1]);
                canvas_.target->drawBitmap(*picture, {at.x, at.y, end.x, end.y}, 1.0f,
                                           Platform::Draw::Interpolation::Linear);
            }
            return;
        }
        const std::vector<PointF> outline = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom},
                                             {box.left, box.bottom}};
        polygon(outline, edge, kPaintEdgeThick, nullptr);
        polygon(outline, c, kPaintThick, nullptr);
        return;
    }
    case 2: {
        const PointF q = p[0];
        // Two full passes, so the edge of one stroke does not cover the colour of another where
        // they cross.
        for (const auto& [brush, width] : {std::pair{&edge, kPaintEdgeThick}, std::pair{&c, kPaintThick}}) {
            line({q.x - 8.0f, q.y}, {q.x + 8.0f, q.y}, *brush, width, nullptr);
            line({q.x, q.y - 8.0f}, {q.x, q.y + 8.0f}, *brush, width, nullptr);
            circle(q, 4.0f, *brush, width, nullptr);
        }
        return;
    }
    case 3: {
        const Platform::Draw::SolidColorBrush own({item.colour[0], item.colour[1], item.colour[2], item.colour[3]});
        circle(p[0], 4.0f, edge, kPaintEdgeThick, nullptr);
        circle(p[0], 4.0f, own, kPaintThick, nullptr);
        return;
    }
    case 4:
        if (p.size() < 2) {
            return;
        }
        // Radius 5.3 against 5.0 leaves the disc the same 0.3 rim as the line, (3.0 - 2.4) / 2.
        // Both edges come before both colours, which keeps the joint free of an edge line.
        line(p[0], p[1], edge, kPaintEdgeThick, nullptr);
        disc(p[1], 5.3f, edge);
        line(p[0], p[1], c, kPaintThick, nullptr);
        disc(p[1], 5.0f, c);
        return;
    case 5:
        circle(p[0], 16.0f, edge, w + kPaintEdgeGrowth, nullptr);
        circle(p[0], 16.0f, c, w, nullptr);
        if (emphasised) {
            drawRings(item);
        }
        return;
    case 6:
        // This kind is invisible until hovered.
        if (!emphasised) {
            return;
        }
        disc(p[0], 6.0f, c);
        circle(p[0], 6.0f, edge, w + kPaintEdgeGrowth, nullptr);
        circle(p[0], 6.0f, c, w, nullptr);
        return;
    case 7:
    case 8:
    case 9: {
        const float radius = item.kind == 7 ? 20.0f : item.kind == 8 ? 10.0f : 36.0f;
        // The edge stays solid under a dashed colour, so the gaps show the edge brush instead of
        // the picture behind.
        circle(p[0], radius, edge, w + kPaintEdgeGrowth, nullptr);
        circle(p[0], radius, c, w, pen.dash);
        return;
    }
    case 10:
        polygon(p, edge, w + kPaintEdgeGrowth, nullptr);
        polygon(p, c, w, pen.dash);
        return;
    case 11: {
        Platform::Draw::Color faded = paintColourOf(&edge);
        // The edge takes on the item's own alpha, so at 0.5 line and edge fade together instead of
        // leaving a full-strength outline.
        faded.a *= item.colour[3];
        const Platform::Draw::SolidColorBrush fadedEdge(faded);
        const Platform::Draw::SolidColorBrush own({item.colour[0], item.colour[1], item.colour[2], item.colour[3]});
        for (std::size_t i = 1; i < p.size(); ++i) {
            line(p[i - 1], p[i], fadedEdge, w + kPaintEdgeGrowth, nullptr);
            line(p[i - 1], p[i], own, w, pen.dash);
        }
        return;
    }
    case 12: {
        const Platform::Draw::Brush& path = *brushes.anchorLine.createResource();
        for (std::size_t i = 1; i < p.size(); ++i) {
            line(p[i - 1], p[i], edge, kPaintEdgeThick, nullptr);
            line(p[i - 1], p[i], path, kPaintThick, nullptr);
        }
        return;
    }
    case 13:
        disc(p[0], 3.3f, edge);
        disc(p[0], 3.0f, c);
        return;
    case 14:
        if (p.size() >= 2) {
            line(p[0], p[1], *brushes.gridLine.createResource(), 1.0f, nullptr);
        }
        return;
    default:
        return;
    }
}

// Circles about the object's Z, Y and X axes, each drawn through the two other axes as the
// screen sees them: the item keeps the turned axes (values 16-27, rows of four) and the
// screen's horizontal and vertical directions (values 4-6 and 7-9) in one space.
void AnchorPainter::drawRings(const Anchor::AnchorItem& item)
{
    const std::array<float, 32>& v = item.values;
    std::array<std::array<float, 3>, 3> axes = {{{v[16], v[17], v[18]}, {v[20], v[21], v[22]}, {v[24], v[25], v[26]}}};
    // Axes that are all zero are treated as not filled in and replaced by the unit axes; otherwise
    // every ring would shrink to its centre.
    if (paintIsZero(axes[0].data()) && paintIsZero(axes[1].data()) && paintIsZero(axes[2].data())) {
        axes = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    }
    std::array<float, 3> across = {v[4], v[5], v[6]};
    std::array<float, 3> up = {v[7], v[8], v[9]};
    if (paintIsZero(across.data()) && paintIsZero(up.data())) {
        across = {1.0f, 0.0f, 0.0f};
        up = {0.0f, 1.0f, 0.0f};
    }
    // Each axis is projected on the screen by two dot products. With the fallback values X becomes
    // (1, 0), Y (0, -1) and Z (0, 0), so the Z ring is a full circle while the Y and X rings
    // collapse to a horizontal and a vertical line.
    std::array<PointF, 3> shown;
    for (std::size_t i = 0; i < 3; ++i) {
        // Screen y grows downwards.
        shown[i] = {paintDot(axes[i].data(), across.data()), -paintDot(axes[i].data(), up.data())};
    }
    Resource::StyleBrushSet& brushes = *canvas_.brushes;
    const Platform::Draw::StrokeStyle* round = StrokeStyle->strokeStyles.roundStyle.createResource();
    struct Ring {
        std::size_t a, b;
        const Platform::Draw::Brush* brush;
    };
    const std::array<Ring, 3> rings = {{{0, 1, brushes.handleZHalf.createResource()},
                                        {2, 0, brushes.handleYHalf.createResource()},
                                        {1, 2, brushes.handleXHalf.createResource()}}};
    const PointF centre{item.screenPoints[0].x, item.screenPoints[0].y};
    for (const Ring& ring : rings) {
        std::vector<PointF> path;
        for (int k = 0; k < kPaintRingSegments; ++k) {
            // The 16 is half of kPaintRingSegments, making 32 steps of 11.25 degrees one full
            // turn; change both together. Step 8 is 90 degrees, where the point lies 60 times the
            // second axis from the centre.
            const double angle = std::numbers::pi * k / 16.0;
            const auto c = static_cast<float>(std::cos(angle));
            const auto s = static_cast<float>(std::sin(angle));
            path.push_back({centre.x + kPaintRingRadius * (c * shown[ring.a].x + s * shown[ring.b].x),
                            centre.y + kPaintRingRadius * (c * shown[ring.a].y + s * shown[ring.b].y)});
        }
        polygon(path, *ring.brush, kPaintRingWidth, round);
    }
}

// Must be applied exactly once per point: origin (10, 20) moves (5, 5) to (15, 25).
PointF AnchorPainter::onSurface(PointF point) const
{
    return {point.x + static_cast<float>(canvas_.originX), point.y + static_cast<float>(canvas_.originY)};
}

void AnchorPainter::line(PointF a, PointF b, const Platform::Draw::Brush& brush, float width,
                         const Platform::Draw::StrokeStyle* style)
{
    canvas_.target->drawLine(onSurface(a), onSurface(b), brush, width, style);
}

void AnchorPainter::circle(PointF centre, float radius, const Platform::Draw::Brush& brush, float width,
                           const Platform::Draw::StrokeStyle* style)
{
    canvas_.target->drawEllipse(onSurface(centre), radius, radius, brush, width, style);
}

void AnchorPainter::disc(PointF centre, float radius, const Platform::Draw::Brush& brush)
{
    canvas_.target->fillEllipse(onSurface(centre), radius, radius, brush);
}

// The figure is closed, so the last point is joined back to the first and callers need not repeat
// it. Fewer than two points draw nothing.
void AnchorPainter::polygon(const std::vector<PointF>& points, const Platform::Draw::Brush& brush, float width,
                            const Platform::Draw::StrokeStyle* style)
{
    if (points.size() < 2) {
        return;
    }
    Platform::Draw::PathGeometry path;
    path.beginFigure(onSurface(points[0]));
    for (std::size_t i = 1; i < points.size(); ++i) {
        path.addLine(onSurface(points[i]));
    }
    path.endFigure(true);
    canvas_.target->drawGeometry(path, brush, width, style);
}

}  // namespace Component
