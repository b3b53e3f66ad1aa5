/*
 * Turns a cursor shape into a Qt cursor, either one of the system's or one drawn here as a
 * two-colour bitmap. cursorOf is the way in: it asks isProgramShape which kind is wanted, builds
 * the cursor once and keeps it. The drawn figures are laid out around a shared hot spot and go
 * through makeCursor, which paints each of them twice. The class cursor is a single remembered
 * shape that is pushed to the existing windows whenever it is set.
 */
#include "platform/ui/Cursors.h"

#include <QBitmap>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QWidget>

#include <functional>
#include <map>

#include "platform/ui/Window.h"

namespace Platform::Ui {

namespace {

// Bitmap side and hot spot in pixels. The figures are placed relative to the hot spot, so moving
// it moves the drawing too, and a long reach can then run off the bitmap: the hot spot has only 9
// rows above it.
constexpr int kSize = 32;
constexpr int kHotX = 16;
constexpr int kHotY = 9;

CursorShape classShape = CursorShape::Arrow;

// An arrow head at (x, y) pointing along (dx, dy), a unit step on one or both axes.
QPolygon arrowHead(int x, int y, int dx, int dy)
{
    // For a straight direction the back corners lie 4 pixels behind the tip and 4 to either side:
    // a tip at (10, 10) pointing along (1, 0) gives (6, 14) and (6, 6). For a diagonal the tip is
    // the right angle: along (1, 1) the corners are (6, 10) and (10, 6).
    const int size = 4;
    // The two back corners lie across the direction.
    const int bx = x - dx * size;
    const int by = y - dy * size;
    if (dx != 0 && dy != 0) {
        return QPolygon({QPoint(x, y), QPoint(bx, y), QPoint(x, by)});
    }
    return QPolygon({QPoint(x, y), QPoint(bx + dy * size, by + dx * size), QPoint(bx - dy * size, by - dx * size)});
}

// Draws the figure twice: wide into the mask (a white rim around it) and thin
// into the image (black lines), so the shape shows on any background.
QCursor makeCursor(const std::function<void(QPainter&, bool filled)>& figure)
{
    // Qt shows a pixel black where image and mask are both set, white where only the mask is, and
    // leaves it transparent where neither is. The image must therefore stay inside the mask. Each
    // painter has its own block so that it has finished with its bitmap before the cursor is made.
    QBitmap image(kSize, kSize);
    QBitmap mask(kSize, kSize);
    image.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        QPainter painter(&mask);
        // Square caps carry the rim past the ends of lines, and mitred joins keep it sharp at the
        // arrow tips.
        painter.setPen(QPen(Qt::color1, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::color1);
        figure(painter, true);
    }
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::color1, 1));
        painter.setBrush(Qt::color1);
        figure(painter, false);
    }
    return QCursor(image, mask, kHotX, kHotY);
}

// Works in coordinates along the arrows (a) and across them (b), swapping them when vertical. With
// vertical false the lines stand at x = 15 and 17 from y = 3 to 15, and the arrow tips are at x =
// 6 and 26.
void splitArrows(QPainter& painter, bool vertical)
{
    // Two lines two pixels apart, with arrows pointing away from them.
    auto line = [&](int a0, int b0, int a1, int b1) {
        if (vertical) {
            painter.drawLine(b0, a0, b1, a1);
        } else {
            painter.drawLine(a0, b0, a1, b1);
        }
    };
    auto head = [&](int a, int b, int da) {
        const QPolygon h = vertical ? arrowHead(b, a, 0, da) : arrowHead(a, b, da, 0);
        painter.drawPolygon(h);
    };
    const int ha = vertical ? kHotY : kHotX;
    const int hb = vertical ? kHotX : kHotY;
    line(ha - 1, hb - 6, ha - 1, hb + 6);
    line(ha + 1, hb - 6, ha + 1, hb + 6);
    line(ha - 3, hb, ha - 9, hb);
    line(ha + 3, hb, ha + 9, hb);
    head(ha - 10, hb, -1);
    head(ha + 10, hb, 1);
}

// With outlined set, the two passes differ: the mask gets the cross and solid heads, the image
// only the contours of the heads. The cross and the insides of the heads therefore come out white,
// the contours black.
void fourArrows(QPainter& painter, bool filled, bool outlined, bool dot)
{
    const int reach = 8;
    if (!outlined || filled) {
        painter.drawLine(kHotX - reach, kHotY, kHotX + reach, kHotY);
        painter.drawLine(kHotX, kHotY - reach, kHotX, kHotY + reach);
    }
    if (outlined && !filled) {
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPolygon(arrowHead(kHotX - reach, kHotY, -1, 0));
    painter.drawPolygon(arrowHead(kHotX + reach, kHotY, 1, 0));
    painter.drawPolygon(arrowHead(kHotX, kHotY - reach, 0, -1));
    painter.drawPolygon(arrowHead(kHotX, kHotY + reach, 0, 1));
    if (dot) {
        // The brush may have been taken away above, and the dot has to be solid.
        painter.setBrush(Qt::color1);
        painter.drawEllipse(QPoint(kHotX, kHotY), 1, 1);
    }
}

QCursor makeProgramCursor(CursorShape shape)
{
    switch (shape) {
    case CursorShape::SplitWE:
        return makeCursor([](QPainter& p, bool) { splitArrows(p, false); });
    case CursorShape::SplitNS:
        return makeCursor([](QPainter& p, bool) { splitArrows(p, true); });
    case CursorShape::PickColor:
        // A cross whose middle stays open, so the picked pixel is visible.
        return makeCursor([](QPainter& p, bool) {
            // Each arm runs between 7 and 3 pixels from the hot spot, far enough out that even the
            // wide mask pen leaves the middle pixel clear.
            p.drawLine(kHotX - 7, kHotY, kHotX - 3, kHotY);
            p.drawLine(kHotX + 3, kHotY, kHotX + 7, kHotY);
            p.drawLine(kHotX, kHotY - 7, kHotX, kHotY - 3);
            p.drawLine(kHotX, kHotY + 3, kHotX, kHotY + 7);
        });
    case CursorShape::MoveCenter:
        return makeCursor([](QPainter& p, bool filled) {
            (void)filled;
            // Arrows apart from the middle, a dot in it.
            const int reach = 9;
            // The tips lie 9 pixels out and the heads are 4 long, so their backs stop 5 pixels
            // short of the hot spot.
            p.drawPolygon(arrowHead(kHotX - reach, kHotY, -1, 0));
            p.drawPolygon(arrowHead(kHotX + reach, kHotY, 1, 0));
            p.drawPolygon(arrowHead(kHotX, kHotY - reach, 0, -1));
            p.drawPolygon(arrowHead(kHotX, kHotY + reach, 0, 1));
            p.drawEllipse(QPoint(kHotX, kHotY), 1, 1);
        });
    case CursorShape::MoveAll:
        return makeCursor([](QPainter& p, bool filled) { fourArrows(p, filled, true, false); });
    case CursorShape::ScaleCorners:
        return makeCursor([](QPainter& p, bool) {
            const int reach = 7;
            // One arm for each diagonal. For (1, 1) the line goes from (18, 11) to (23, 16) and
            // the tip sits at (24, 17).
            for (const int dx : {-1, 1}) {
                for (const int dy : {-1, 1}) {
                    p.drawLine(kHotX + dx * 2, kHotY + dy * 2, kHotX + dx * reach, kHotY + dy * reach);
                    p.drawPolygon(arrowHead(kHotX + dx * (reach + 1), kHotY + dy * (reach + 1), dx, dy));
                }
            }
        });
    case CursorShape::Rotate:
        // Three quarters of a circle with an arrow head at its open end.
        return makeCursor([](QPainter& p, bool) {
            const int radius = 7;
            p.setBrush(Qt::NoBrush);
            // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
            // The arc starts at the top and runs by the left and bottom to the right, leaving the
            // upper right quarter open.
            p.drawArc(kHotX - radius, kHotY - radius, 2 * radius, 2 * radius, 90 * 16, 270 * 16);
            p.setBrush(Qt::color1);
            p.drawPolygon(arrowHead(kHotX + 1, kHotY - radius, 1, 0));
        });
    case CursorShape::Resize:
        // One diagonal line with arrows out at both ends.
        return makeCursor([](QPainter& p, bool) {
            const int reach = 7;
            // The line stops a pixel short of each tip, going from (10, 3) to (22, 15) between
            // tips at (9, 2) and (23, 16).
            p.drawLine(kHotX - reach + 1, kHotY - reach + 1, kHotX + reach - 1, kHotY + reach - 1);
            p.drawPolygon(arrowHead(kHotX - reach, kHotY - reach, -1, -1));
            p.drawPolygon(arrowHead(kHotX + reach, kHotY + reach, 1, 1));
        });
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

Qt::CursorShape systemShapeOf(CursorShape shape)
{
    switch (shape) {
    case CursorShape::Hidden:
        return Qt::BlankCursor;
    case CursorShape::SizeWE:
    case CursorShape::ReaderHorizontal:
    case CursorShape::ReaderWest:
    case CursorShape::ReaderEast:
        return Qt::SizeHorCursor;
    case CursorShape::SizeNS:
    case CursorShape::ReaderVertical:
        return Qt::SizeVerCursor;
    case CursorShape::SizeAll:
        return Qt::SizeAllCursor;
    case CursorShape::Hand:
        return Qt::PointingHandCursor;
    case CursorShape::IBeam:
        return Qt::IBeamCursor;
    case CursorShape::No:
        return Qt::ForbiddenCursor;
    case CursorShape::Wait:
        return Qt::WaitCursor;
    case CursorShape::AppStarting:
        return Qt::BusyCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Must list the same shapes as the cases of makeProgramCursor. A shape drawn there but absent here
// would get its cursor from systemShapeOf, whose default is the arrow.
bool isProgramShape(CursorShape shape)
{
    switch (shape) {
    case CursorShape::SplitWE:
    case CursorShape::SplitNS:
    case CursorShape::PickColor:
    case CursorShape::MoveCenter:
    case CursorShape::MoveAll:
    case CursorShape::ScaleCorners:
    case CursorShape::Rotate:
    case CursorShape::Resize:
        return true;
    default:
        return false;
    }
}

}  // namespace

const QCursor& cursorOf(CursorShape shape)
{
    // Loaded on first use and kept, as the system keeps its own cursors.
    static std::map<CursorShape, QCursor> cursors;
    // Map nodes stay put and nothing is erased, so a returned reference remains valid while other
    // shapes are added. The map has no lock, so calls must not overlap between threads.
    auto found = cursors.find(shape);
    if (found == cursors.end()) {
        found = cursors.emplace(shape, isProgramShape(shape) ? makeProgramCursor(shape) : QCursor(systemShapeOf(shape)))
                    .first;
    }
    return found->second;
}

// Numbers not listed give the arrow. The result may be of either kind: 166 leads to a drawn
// cursor, 32648 to a system one.
CursorShape cursorOfResource(std::int32_t resource)
{
    switch (resource) {
    case 164:
        return CursorShape::Rotate;
    case 166:
        return CursorShape::Resize;
    case 32648:
        return CursorShape::No;
    default:
        return CursorShape::Arrow;
    }
}

void setClassCursor(CursorShape shape)
{
    classShape = shape;
    const QCursor& cursor = cursorOf(shape);
    // Reaches only the windows that exist now; the remembered shape is there for classCursor to
    // report afterwards.
    for (Window* window : Window::allWindows()) {
        window->widget()->setCursor(cursor);
    }
}

CursorShape classCursor()
{
    return classShape;
}

}  // namespace Platform::Ui
