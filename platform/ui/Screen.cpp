/*
 * Queries and drives the desktop through Qt: screen rectangles, pointer position and single
 * pixels. The functions share no state; the list from screenRects can be fed to virtualScreen,
 * which is plain arithmetic and needs no application object.
 */
#include "platform/ui/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace Platform::Ui {

std::vector<ScreenRect> screenRects()
{
    std::vector<ScreenRect> rects;
    if (QGuiApplication::instance() == nullptr) {
        return rects;
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        rects.push_back({g.x(), g.y(), g.width(), g.height()});
    }
    return rects;
}

ScreenRect virtualScreen(const std::vector<ScreenRect>& screens)
{
    if (screens.empty()) {
        return {};
    }
    // Seeded from the first screen, not 0, since origins may be negative: 0..1920 and -1280..0
    // give left -1280, width 3200.
    int left = screens.front().x;
    int top = screens.front().y;
    int right = left + screens.front().width;
    int bottom = top + screens.front().height;
    for (const ScreenRect& s : screens) {
        left = std::min(left, s.x);
        top = std::min(top, s.y);
        right = std::max(right, s.x + s.width);
        bottom = std::max(bottom, s.y + s.height);
    }
    return {left, top, right - left, bottom - top};
}

void setCursorPosition(int x, int y)
{
    QCursor::setPos(x, y);
}

std::optional<ScreenColor> readScreenPixel(int x, int y)
{
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (screen == nullptr) {
        return std::nullopt;
    }
    // grabWindow counts from the screen's own corner: x 2000 on a screen starting at 1920 becomes
    // 80.
    const QPoint local = QPoint(x, y) - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    // The grab may come back null where the platform refuses it.
    if (pixel.isNull() || pixel.width() < 1 || pixel.height() < 1) {
        return std::nullopt;
    }
    const QColor c = pixel.pixelColor(0, 0);
    return ScreenColor{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                       static_cast<std::uint8_t>(c.blue())};
}

}  // namespace Platform::Ui
