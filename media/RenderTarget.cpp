/*
 * Draws shapes, text, pictures and icons on a window's surface, with coordinates counted from a
 * movable origin, while the area fields hold surface coordinates. Targets placed on a window share
 * its surface pointer and its root, and the draw depth is kept on that root, so nested scopes of
 * different targets begin and end the surface's draw just once. ClipScope opens a draw, narrows
 * the area and moves the origin, then puts everything back when it closes. The scopes work without
 * a surface, but the drawing methods need one set beforehand.
 */
#include "media/RenderTarget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "media/resource/ResourceService.h"
#include "platform/draw/PathGeometry.h"
#include "platform/draw/Surface.h"
#include "platform/text/QtTextLayout.h"

#include <exception>
#include <string>

namespace Media {

namespace {

using Platform::Draw::PointF;
using Platform::Draw::RectF;

float toFloat(std::int32_t value)
{
    return static_cast<float>(value);
}

// The points as one figure of the path, moved by the origin; closed back to its first point or left open.
void addPolyline(Platform::Draw::PathGeometry& path, const PointF* points, std::int32_t count, float ox, float oy,
                 bool closed)
{
    // The first point is read whatever count says, so callers must pass at least one. With count 1
    // the loop adds no line and the figure is that single point.
    path.beginFigure(PointF{points[0].x + ox, points[0].y + oy});
    for (std::int32_t i = 1; i < count; ++i) {
        path.addLine(PointF{points[i].x + ox, points[i].y + oy});
    }
    path.endFigure(closed);
}

}  // namespace

// Remembers how many exceptions are in flight at opening, so the destructor can tell an error
// raised inside the scope from one that was already unwinding when the scope opened. The depth
// rises only after beginDraw returns, so an exception from beginDraw would leave the count as it
// was.
RenderTarget::DrawScope::DrawScope(RenderTarget& target) : target_(&target), uncaught_(std::uncaught_exceptions())
{
    RenderTarget* root = target.root;
    if (root->drawDepth == 0 && root->target) {
        root->target->beginDraw();
    }
    ++root->drawDepth;
}

RenderTarget::DrawScope::~DrawScope() noexcept(false)
{
    // Opened at 0 and left by a throw, the count is 1 > 0 and the quiet path runs. Opened during
    // cleanup at 1 and left normally, 1 > 1 is false and a failed end is still raised.
    if (std::uncaught_exceptions() > uncaught_) {
        // Raising here would end the program; the error builder logs the failure instead.
        try {
            // The draw is closed even while unwinding; without this the root's depth would stay
            // too high and no later scope would begin or end the surface's draw.
            target_->endDraw();
        } catch (const std::exception&) {
        }
        return;
    }
    target_->endDraw();
}

// drawScope_ is the first member, so the draw is open before the clip is pushed and ends only
// after the destructor body has popped it. The old area and origin are copied in the initialiser
// list, before the body overwrites them.
RenderTarget::ClipScope::ClipScope(RenderTarget& target, std::int32_t left, std::int32_t top, std::int32_t right,
                                   std::int32_t bottom, bool absolute)
    : drawScope_(target),
      target_(&target),
      savedLeft_(target.areaLeft),
      savedTop_(target.areaTop),
      savedWidth_(target.areaWidth),
      savedHeight_(target.areaHeight),
      savedOriginX_(target.originX),
      savedOriginY_(target.originY)
{
    const std::int32_t width = right - left;
    const std::int32_t height = bottom - top;
    if (absolute) {
        target.areaLeft = left;
        target.areaTop = top;
        target.areaWidth = width;
        target.areaHeight = height;
        target.originX = left;
        target.originY = top;
        // The area already has this rectangle, so no second clip is pushed and pushed_ stays
        // false, which keeps the destructor from popping one. The origin has still been moved to
        // the corner and is put back at the end.
        if (left == savedLeft_ && top == savedTop_ && width == savedWidth_ && height == savedHeight_) {
            return;
        }
    } else {
        // A relative rectangle counts from the corner of the current area, not from the origin. In
        // an area at (100, 50), the rectangle (10, 20)-(60, 40) gives an area at (110, 70) of 50
        // by 20, with the origin on the same corner. The area fields take the size as asked,
        // without cutting it to the outer area.
        target.areaLeft = left + savedLeft_;
        target.areaTop = top + savedTop_;
        target.areaWidth = width;
        target.areaHeight = height;
        target.originX = target.areaLeft;
        target.originY = target.areaTop;
    }
    if (target.target) {
        target.target->pushAxisAlignedClip(RectF{toFloat(target.areaLeft), toFloat(target.areaTop),
                                                 toFloat(target.areaLeft + width), toFloat(target.areaTop + height)});
    }
    // Set even without a surface, which is why the destructor tests the surface as well. The
    // target's surface must not change while the scope is open, or pushes and pops would no longer
    // match.
    pushed_ = true;
}

RenderTarget::ClipScope::~ClipScope() noexcept(false)
{
    // The clip has to go before drawScope_ closes, since that may end the surface's draw.
    if (pushed_ && target_->target) {
        target_->target->popAxisAlignedClip();
    }
    // These are plain copies from the time of opening, so nested scopes on one target must close
    // in reverse order for the outer values to come back.
    target_->areaLeft = savedLeft_;
    target_->areaTop = savedTop_;
    target_->areaWidth = savedWidth_;
    target_->areaHeight = savedHeight_;
    target_->originX = savedOriginX_;
    target_->originY = savedOriginY_;
    // drawScope_ ends after this body and may raise.
}

// A target is its own root until placeOn gives it another, so a window's target counts its own
// draws.
RenderTarget::RenderTarget() : root(this) {}

RenderTarget::~RenderTarget() = default;

// Takes the window's root rather than its address, so a target placed on another placed target
// still counts on the same root. The surface pointer is a copy: when the window gets a new
// surface, placeOn must be called again. Area and origin are left alone.
void RenderTarget::placeOn(const RenderTarget& window)
{
    target = window.target;
    root = window.root;
}

void RenderTarget::endDraw()
{
    RenderTarget* owner = root;
    // before holds the depth as it was: 2 means an outer draw is still open, 1 means this was the
    // last. The count drops before the surface is ended, so a failure raised below leaves the
    // depth at 0 and the next scope begins a new draw.
    const std::int32_t before = owner->drawDepth--;
    if (before != 1 || owner->target == nullptr) {
        return;
    }
    const Platform::Os::HResult hr = owner->target->endDraw();
    System::checkHResult(hr, "target->EndDraw", "Media::RenderTarget::endDraw");
}

// Fills get no half pixel: edges lie between pixels, so 10 to 20 covers the pixels 10 to 19
// exactly.
void RenderTarget::fillRectangle(float left, float top, float right, float bottom, const Platform::Draw::Brush* brush)
{
    const float ox = toFloat(originX);
    const float oy = toFloat(originY);
    target->fillRectangle(RectF{left + ox, top + oy, right + ox, bottom + oy}, *brush);
}

// The area is already in surface coordinates, so adding the origin here would count it twice.
void RenderTarget::fillArea(const Platform::Draw::Brush* brush)
{
    target->fillRectangle(RectF{toFloat(areaLeft), toFloat(areaTop), toFloat(areaLeft + areaWidth),
                                toFloat(areaTop + areaHeight)},
                          *brush);
}

void RenderTarget::drawRectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                 const Platform::Draw::Brush* brush, std::int32_t strokeWidth,
                                 const Platform::Draw::StrokeStyle* style)
{
    const float ox = toFloat(originX);
    const float oy = toFloat(originY);
    // The half-pixel inset keeps a stroke of width 1 inside the rectangle: for 0 to 10 the edges
    // run at 0.5 and 9.5 and cover 0 to 1 and 9 to 10. A wider stroke reaches outside, as width 3
    // on the left edge covers -1 to 2.
    target->drawRectangle(RectF{toFloat(left) + 0.5f + ox, toFloat(top) + 0.5f + oy, toFloat(right) - 0.5f + ox,
                                toFloat(bottom) - 0.5f + oy},
                          *brush, toFloat(strokeWidth), style);
}

void RenderTarget::drawRoundedRectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                        float radius, const Platform::Draw::Brush* brush, std::int32_t strokeWidth)
{
    const float ox = toFloat(originX);
    const float oy = toFloat(originY);
    // The radius applies to the inset outline as given; it is not reduced by the half pixel.
    target->drawRoundedRectangle(RectF{toFloat(left) + 0.5f + ox, toFloat(top) + 0.5f + oy,
                                       toFloat(right) - 0.5f + ox, toFloat(bottom) - 0.5f + oy},
                                 radius, *brush, toFloat(strokeWidth));
}

void RenderTarget::drawLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                            const Platform::Draw::Brush* brush, std::int32_t strokeWidth,
                            const Platform::Draw::StrokeStyle* style)
{
    const float ox = toFloat(originX);
    const float oy = toFloat(originY);
    // Both ends move by half a pixel in the same direction, unlike a rectangle's far edges. A
    // horizontal line at y 4 with width 1 covers 4 to 5.
    target->drawLine(PointF{toFloat(x0) + 0.5f + ox, toFloat(y0) + 0.5f + oy},
                     PointF{toFloat(x1) + 0.5f + ox, toFloat(y1) + 0.5f + oy}, *brush, toFloat(strokeWidth), style);
}

void RenderTarget::fillCircle(std::int32_t x, std::int32_t y, std::int32_t diameter, const Platform::Draw::Brush* brush)
{
    // The centre is the middle of pixel (x, y), so odd diameters end on pixel edges: x 10 with
    // diameter 5 spans 8 to 13. Even diameters end halfway through a pixel.
    const float radius = toFloat(diameter) * 0.5f;
    target->fillEllipse(PointF{toFloat(x) + 0.5f + toFloat(originX), toFloat(y) + 0.5f + toFloat(originY)}, radius,
                        radius, *brush);
}

void RenderTarget::fillRectHorizontalGradient(std::int32_t left, std::int32_t top, std::int32_t right,
                                              std::int32_t bottom, Platform::Draw::LinearGradientBrush* brush)
{
    const float ox = toFloat(originX);
    const float oy = toFloat(originY);
    // The gradient's points are in surface coordinates, so they include the origin. They are set
    // on the caller's brush and stay there after the call, so a brush used for several rectangles
    // has to be placed anew for each, as is done here.
    const float middle = (toFloat(top) + toFloat(bottom)) / 2.0f + oy;
    brush->setStartPoint(PointF{toFloat(left) + ox, middle});
    brush->setEndPoint(PointF{toFloat(right) + ox, middle});
    target->fillRectangle(RectF{toFloat(left) + ox, toFloat(top) + oy, toFloat(right) + ox, toFloat(bottom) + oy},
                          *brush);
}

void RenderTarget::fillRectTopGradient(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                       Platform::Draw::LinearGradientBrush* brush)
{
    const float ox = toFloat(originX);
    const float oy = toFloat(originY);
    // Both points share this x, which makes the gradient vertical. For top 0 and bottom 40 it runs
    // from 0 to 20.
    const float centre = (toFloat(left) + toFloat(right)) / 2.0f + ox;
    brush->setStartPoint(PointF{centre, toFloat(top) + oy});
    brush->setEndPoint(PointF{centre, (toFloat(top) + toFloat(bottom)) / 2.0f + oy});
    target->fillRectangle(RectF{toFloat(left) + ox, toFloat(top) + oy, toFloat(right) + ox, toFloat(bottom) + oy},
                          *brush);
}

void RenderTarget::fillRoundedRectangle(float left, float top, float right, float bottom, float radius,
                                        const Platform::Draw::Brush* brush)
{
    const float ox = toFloat(originX);
    const float oy = toFloat(originY);
    target->fillRoundedRectangle(RectF{left + ox, top + oy, right + ox, bottom + oy}, radius, *brush);
}

void RenderTarget::drawText(const wchar_t* text, const Platform::Text::QtTextFormat* format,
                            const Platform::Draw::Brush* brush, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height)
{
    const float left = toFloat(x) + toFloat(originX);
    const float top = toFloat(y) + toFloat(originY);
    // With the origin at 100, x 20 and an area from 100 to 300, width 0 gives a box from 120 to
    // 300. A width that is given is kept even where it passes the area's edge; shownRight handles
    // that case.
    const float right = width != 0 ? left + toFloat(width) : toFloat(areaLeft + areaWidth);
    const float bottom = height != 0 ? top + toFloat(height) : toFloat(areaTop + areaHeight);
    // What lies beyond the box or the area is clipped: a name of thousands of characters
    // is laid out only as far as it can show.
    const float shownRight = std::min(right, toFloat(areaLeft + areaWidth));
    // Only the string is shortened to the visible width. The layout still gets the full size of
    // the box, so the box the caller asked for stays the frame for placing the text.
    const Platform::Text::QtTextLayout layout(*format, Platform::Text::displayedText(text, shownRight - left),
                                              right - left, bottom - top);
    const RectF clip{left, top, right, bottom};
    target->drawTextLayout(layout, PointF{left, top}, *brush, &clip);
}

void RenderTarget::drawTextLayout(const Platform::Text::QtTextLayout& layout, float x, float y,
                                  const Platform::Draw::Brush* brush)
{
    // The clip uses the area without the origin because both are surface coordinates; only the
    // text's position needs the origin added.
    const RectF clip{toFloat(areaLeft), toFloat(areaTop), toFloat(areaLeft + areaWidth), toFloat(areaTop + areaHeight)};
    target->drawTextLayout(layout, PointF{x + toFloat(originX), y + toFloat(originY)}, *brush, &clip);
}

void RenderTarget::drawBitmap(const Platform::Draw::Bitmap* bitmap, std::int32_t left, std::int32_t top,
                              std::int32_t right, std::int32_t bottom, float opacity,
                              Platform::Draw::Interpolation interpolation)
{
    const float ox = toFloat(originX);
    const float oy = toFloat(originY);
    target->drawBitmap(*bitmap,
                       RectF{toFloat(left) + ox, toFloat(top) + oy, toFloat(right) + ox, toFloat(bottom) + oy}, opacity,
                       interpolation);
}

void RenderTarget::drawPath(const PointF* points, std::int32_t count, const Platform::Draw::Brush* brush,
                            float strokeWidth, const Platform::Draw::StrokeStyle* style)
{
    Platform::Draw::PathGeometry path;
    addPolyline(path, points, count, toFloat(originX), toFloat(originY), true);
    target->drawGeometry(path, *brush, strokeWidth, style);
}

void RenderTarget::drawOpenPath(const PointF* points, std::int32_t count, const Platform::Draw::Brush* brush,
                                float strokeWidth)
{
    Platform::Draw::PathGeometry path;
    addPolyline(path, points, count, toFloat(originX), toFloat(originY), false);
    target->drawGeometry(path, *brush, strokeWidth, nullptr);
}

void RenderTarget::fillEllipse(float x, float y, float radiusX, float radiusY, const Platform::Draw::Brush* brush)
{
    target->fillEllipse(PointF{x + toFloat(originX), y + toFloat(originY)}, radiusX, radiusY, *brush);
}

void RenderTarget::drawCircle(float x, float y, float radius, const Platform::Draw::Brush* brush, float strokeWidth)
{
    // 72 steps of 5 degrees keep the chords within about 0.001 of the radius, or 0.1 pixel at
    // radius 100. The array has one more entry because the last point returns to the first.
    constexpr int kPoints = 72;
    PointF ring[kPoints + 1];
    for (int i = 0; i <= kPoints; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / kPoints;
        ring[i] = {x + radius * static_cast<float>(std::cos(angle)), y + radius * static_cast<float>(std::sin(angle))};
    }
    // drawPath adds the origin, so the ring is built without it.
    drawPath(ring, kPoints + 1, brush, strokeWidth, nullptr);
}

// Takes exactly three points and fills the triangle between them; there is no count to check, so
// the array must hold at least three.
void RenderTarget::fillPath(const PointF* points, const Platform::Draw::Brush* brush)
{
    const float ox = toFloat(originX);
    const float oy = toFloat(originY);
    Platform::Draw::PathGeometry path;
    path.beginFigure(PointF{points[0].x + ox, points[0].y + oy});
    path.addLine(PointF{points[1].x + ox, points[1].y + oy});
    path.addLine(PointF{points[2].x + ox, points[2].y + oy});
    path.endFigure(true);
    target->fillGeometry(path, *brush);
}

// Each part is optional, a null pointer leaving it out. Triangle, rectangles and lines are drawn
// in that order, so later parts cover earlier ones.
void RenderTarget::drawIcon(const Icon* icon, float x, float y, float w, float h, const Platform::Draw::Brush* brush)
{
    const float ox = toFloat(originX);
    const float oy = toFloat(originY);
    if (icon->triangle) {
        std::array<PointF, 3> points;
        for (std::size_t i = 0; i < 3; ++i) {
            // A fraction is scaled by the box and moved to its corner: 0.5 in a box 20 wide at x 5
            // gives 15. The origin is left out because fillPath adds it, while the rectangles and
            // lines below go straight to the surface and add it themselves.
            points[i] = PointF{(*icon->triangle)[i].x * w + x, (*icon->triangle)[i].y * h + y};
        }
        fillPath(points.data(), brush);
    }
    if (icon->rectangles) {
        for (const RectF& r : *icon->rectangles) {
            target->fillRectangle(RectF{r.left * w + x + ox, r.top * h + y + oy, r.right * w + x + ox,
                                        r.bottom * h + y + oy},
                                  *brush);
        }
    }
    if (icon->lines) {
        // Without a resource service the style stays null and the lines are still drawn, just
        // without the round style.
        const Platform::Draw::StrokeStyle* round = nullptr;
        if (auto* resource = System::Singleton<Resource::ResourceService>::getInstance()) {
            round = resource->strokeStyles.roundStyle.createResource();
        }
        for (const IconLine& line : *icon->lines) {
            // The line width scales with the box's height alone: 0.1 in a box 20 high is 2 pixels,
            // however wide the box is.
            target->drawLine(PointF{line.x0 * w + x + ox, line.y0 * h + y + oy},
                             PointF{line.x1 * w + x + ox, line.y1 * h + y + oy}, *brush, line.width * h, round);
        }
    }
}

}  // namespace Media
