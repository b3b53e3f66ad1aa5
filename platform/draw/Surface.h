#pragma once

#include "platform/draw/Bitmap.h"
#include "platform/draw/Brush.h"
#include "platform/draw/DrawTypes.h"
#include "platform/draw/PathGeometry.h"
#include "platform/draw/StrokeStyle.h"
#include "platform/os/ErrorCode.h"

#include <cstdint>
#include <memory>

namespace Platform::Text {
class QtTextLayout;
}

namespace Platform::Draw {

// A premultiplied image that the drawing operations paint on between
// beginDraw and endDraw. One unit is one pixel; antialiasing is on; a stroke
// runs centred on the coordinates given, exactly as passed.
class Surface {
public:
    virtual ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    void beginDraw();
    // kOk, or kFail when the image could not be painted.
    Os::HResult endDraw();
    bool isDrawing() const;

    int getPixelWidth() const;
    int getPixelHeight() const;

    void fillRectangle(const RectF& rect, const Brush& brush);
    void drawRectangle(const RectF& rect, const Brush& brush, float strokeWidth, const StrokeStyle* style);
    // The outline of a rectangle with round corners of that radius, centred on the rectangle's edges.
    void drawRoundedRectangle(const RectF& rect, float radius, const Brush& brush, float strokeWidth);
    void fillRoundedRectangle(const RectF& rect, float radius, const Brush& brush);
    void drawLine(const PointF& p0, const PointF& p1, const Brush& brush, float strokeWidth, const StrokeStyle* style);
    void fillEllipse(const PointF& centre, float radiusX, float radiusY, const Brush& brush);
    // The outline centred on the ellipse; dashes start at its rightmost point and run
    // clockwise on the screen.
    void drawEllipse(const PointF& centre, float radiusX, float radiusY, const Brush& brush, float strokeWidth,
                     const StrokeStyle* style);
    void drawGeometry(const PathGeometry& geometry, const Brush& brush, float strokeWidth, const StrokeStyle* style);
    void fillGeometry(const PathGeometry& geometry, const Brush& brush);
    // The whole bitmap into the destination rectangle.
    void drawBitmap(const Bitmap& bitmap, const RectF& destination, float opacity, Interpolation interpolation);
    // The layout's top-left at the origin; with a clip rectangle nothing falls outside it.
    void drawTextLayout(const Text::QtTextLayout& layout, const PointF& origin, const Brush& brush, const RectF* clip);

    // Pixels whose centres lie inside the rectangle stay paintable; clips nest by intersection.
    void pushAxisAlignedClip(const RectF& rect);
    void popAxisAlignedClip();

    std::unique_ptr<Bitmap> createBitmap(int width, int height) const;
    // Copies the source rectangle of the image (clipped to it) into the bitmap at the point.
    void copyToBitmap(Bitmap& bitmap, int destinationX, int destinationY, int left, int top, int right, int bottom) const;
    // Premultiplied 0xAARRGGBB of the image as it stands; 0 outside it.
    std::uint32_t getPixel(int x, int y) const;

    struct Impl;

protected:
    // Renders through the painter of an open surface.
    friend class SvgDocument;
    Surface();
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }
    // Makes the image ready before the painter opens on it.
    virtual void prepareImage() = 0;
    // Runs after the painter has ended.
    virtual void imageFinished() {}

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Draw
