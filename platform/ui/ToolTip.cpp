#include "platform/ui/ToolTip.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QToolTip>

namespace Platform::Ui {

namespace {

// Hides the tooltip at the first mouse move after it was shown, then goes.
class HideOnMove final : public QObject {
public:
    explicit HideOnMove(QPoint shownAt) : shownAt_(shownAt) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove &&
            static_cast<QMouseEvent*>(event)->globalPosition().toPoint() != shownAt_) {
            QToolTip::hideText();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPoint shownAt_;
};

QPointer<HideOnMove> hideOnMove;

}  // namespace

ScreenPoint cursorPosition()
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

int cursorHeight()
{
    // The toolkit does not tell the size of the system's cursor image; this is
    // the size most cursor themes use at 96 dpi, scaled like the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->logicalDotsPerInchY() / 96.0 : 1.0;
    return static_cast<int>(32 * scale + 0.5);
}

void showToolTip(const std::wstring& text, ScreenPoint point, int durationMs)
{
    if (QApplication::instance() == nullptr) {
        return;
    }
    delete hideOnMove.data();
    const QPoint at(point.x, point.y);
    QToolTip::showText(at, QString::fromStdWString(text), nullptr, QRect(), durationMs);
    if (durationMs < 0) {
        hideOnMove = new HideOnMove(QCursor::pos());
        qApp->installEventFilter(hideOnMove.data());
    }
}

}  // namespace Platform::Ui
