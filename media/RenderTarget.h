#pragma once

#include "media/Direct2DInstance.h"
#include "platform/draw/Brush.h"
#include "platform/draw/DrawTypes.h"
#include "platform/draw/StrokeStyle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform::Draw {
class Bitmap;
class Surface;
}  // namespace Platform::Draw

namespace Platform::Text {
class QtTextFormat;
class QtTextLayout;
}  // namespace Platform::Text

namespace Media {

// A widget's icon in fractions of its box (0 = left or top edge, 1 = right or bottom).
struct IconLine {
    float x0, y0, x1, y1, width;
};
struct Icon {
    const std::array<Platform::Draw::PointF, 3>* triangle = nullptr;
    const std::vector<Platform::Draw::RectF>* rectangles = nullptr;
    const std::vector<IconLine>* lines = nullptr;
};

// A rectangle of a window's drawing surface with an origin. Integer coordinates
// are pixels; strokes of integer width fall on whole pixels because the
// operations add half a pixel where the stroke runs through pixel centres.
class RenderTarget : public Direct2DInstance {
public:
    // Counts one open draw on the root; the first opened begins the window's draw, the last closed ends it.
    class DrawScope {
    public:
        explicit DrawScope(RenderTarget& target);
        // Raises a failed end of the window's draw, except while another error unwinds.
        ~DrawScope() noexcept(false);
        DrawScope(const DrawScope&) = delete;
        DrawScope& operator=(const DrawScope&) = delete;

    private:
        RenderTarget* target_;
        int uncaught_;
    };

    // Narrows the area, moves the origin and clips while a control paints.
    class ClipScope {
    public:
        ClipScope(RenderTarget& target, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                  bool absolute);
        ~ClipScope() noexcept(false);
        ClipScope(const ClipScope&) = delete;
        ClipScope& operator=(const ClipScope&) = delete;

    private:
        DrawScope drawScope_;
        RenderTarget* target_;
        std::int32_t savedLeft_, savedTop_, savedWidth_, savedHeight_;
        std::int32_t savedOriginX_, savedOriginY_;
        bool pushed_ = false;
    };

    RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    virtual ~RenderTarget();

    // A panel's or widget's target: draws on the window's surface and counts on its root.
    void placeOn(const RenderTarget& window);

    // Closes one draw; at depth 0 ends the window's draw and raises a failure.
    void endDraw();

    void fillRectangle(float left, float top, float right, float bottom, const Platform::Draw::Brush* brush);
    void fillArea(const Platform::Draw::Brush* brush);
    void drawRectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                       const Platform::Draw::Brush* brush, std::int32_t strokeWidth,
                       const Platform::Draw::StrokeStyle* style);
    // Edges on the pixel centres inside (left, top)-(right, bottom), as drawRectangle.
    void drawRoundedRectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                              float radius, const Platform::Draw::Brush* brush, std::int32_t strokeWidth);
    void fillRoundedRectangle(float left, float top, float right, float bottom, float radius,
                              const Platform::Draw::Brush* brush);
    void drawLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, const Platform::Draw::Brush* brush,
                  std::int32_t strokeWidth, const Platform::Draw::StrokeStyle* style);
    void fillCircle(std::int32_t x, std::int32_t y, std::int32_t diameter, const Platform::Draw::Brush* brush);
    void fillRectHorizontalGradient(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                    Platform::Draw::LinearGradientBrush* brush);
    // The gradient runs from the rectangle's top to its vertical middle; below, its last colour.
    void fillRectTopGradient(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                             Platform::Draw::LinearGradientBrush* brush);
    // Width or height 0 reaches the right or bottom edge of the area.
    void drawText(const wchar_t* text, const Platform::Text::QtTextFormat* format, const Platform::Draw::Brush* brush,
                  std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // A laid-out text with its top-left corner at (x, y), cut at the current area.
    void drawTextLayout(const Platform::Text::QtTextLayout& layout, float x, float y,
                        const Platform::Draw::Brush* brush);
    void drawBitmap(const Platform::Draw::Bitmap* bitmap, std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom, float opacity, Platform::Draw::Interpolation interpolation);
    void drawPath(const Platform::Draw::PointF* points, std::int32_t count, const Platform::Draw::Brush* brush,
                  float strokeWidth, const Platform::Draw::StrokeStyle* style);
    void fillPath(const Platform::Draw::PointF* points, const Platform::Draw::Brush* brush);
    // A polyline whose ends stay open (drawPath closes its figure).
    void drawOpenPath(const Platform::Draw::PointF* points, std::int32_t count, const Platform::Draw::Brush* brush,
                      float strokeWidth);
    void fillEllipse(float x, float y, float radiusX, float radiusY, const Platform::Draw::Brush* brush);
    // A circle's outline as a closed polyline, fine enough for handles and rings.
    void drawCircle(float x, float y, float radius, const Platform::Draw::Brush* brush, float strokeWidth);
    void drawIcon(const Icon* icon, float x, float y, float w, float h, const Platform::Draw::Brush* brush);

    std::int32_t areaLeft = 0;
    std::int32_t areaTop = 0;
    std::int32_t areaWidth = 0;
    std::int32_t areaHeight = 0;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t drawDepth = 0;
    Platform::Draw::Surface* target = nullptr;
    RenderTarget* root;
};

}  // namespace Media
