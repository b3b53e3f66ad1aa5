/*
 * Shows and hides one tray icon through Qt and records each show and hide in a state object that
 * the functions here share. The record and the shown flag are updated before Qt is consulted, so
 * they describe what was requested, even where no tray exists. The Qt icon is created by the first
 * show that finds a tray and is reused by later ones.
 */
#include "platform/shell/TrayIcon.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <memory>

namespace Platform::Shell {

namespace {

struct TrayState {
    // Null until a show finds a tray; hiding keeps the object.
    std::unique_ptr<QSystemTrayIcon> icon;
    bool shown = false;
    std::vector<TrayCall> calls;
};

// Interface thread only.
TrayState& state()
{
    static TrayState tray;
    return tray;
}

// The program icon: a rounded square with the initial, drawn rather than shipped.
QIcon programIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 90, 160));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("Q"));
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

bool showTrayMessage(const std::wstring& title, const std::wstring& text, int milliseconds)
{
    auto& tray = state();
    tray.calls.push_back({"show", title, text, milliseconds});
    tray.shown = true;
    // The cast also fails for a plain QCoreApplication, as in a console program: QSystemTrayIcon
    // needs the widgets application.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr
        || !QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    if (!tray.icon) {
        tray.icon = std::make_unique<QSystemTrayIcon>(programIcon());
    }
    tray.icon->show();
    tray.icon->showMessage(QString::fromStdWString(title), QString::fromStdWString(text),
                           QSystemTrayIcon::Information, milliseconds);
    return true;
}

void hideTrayIcon()
{
    auto& tray = state();
    tray.calls.push_back({"hide", {}, {}, 0});
    tray.shown = false;
    if (tray.icon) {
        tray.icon->hide();
    }
}

bool isTrayIconShown()
{
    return state().shown;
}

std::vector<TrayCall> getTrayCalls()
{
    return state().calls;
}

void resetTrayCalls()
{
    state().calls.clear();
}

}  // namespace Platform::Shell
