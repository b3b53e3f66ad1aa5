#include "platform/ui/ToolTip.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QScreen>
#include <QThread>

#include <cstdlib>

namespace Platform::Ui {

ScreenPoint cursorPosition()
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

int cursorHeight()
{
    int size = 32;
    if (const char* text = std::getenv("XCURSOR_SIZE"); text != nullptr) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value > 0 && value <= 1024) {
            size = static_cast<int>(value);
        }
    }
    const QScreen* screen = QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    const double ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    return static_cast<int>(size * ratio + 0.5);
}

// Not the toolkit's tooltip type: it makes a tooltip's window anew at each showing and maps it
// taking input, so a press landing on a tip just shown went to the tip, not to the window beneath.
// A window of our own, kept from the window manager, has its empty input region from its creation.
ToolTipWindow::ToolTipWindow()
    : label_(new QLabel(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                                     Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                                     Qt::WindowTransparentForInput))
{
    label_->setObjectName(QStringLiteral("quelmo2ToolTip"));
    label_->setWordWrap(false);
    label_->setTextFormat(Qt::PlainText);
    label_->setForegroundRole(QPalette::ToolTipText);
    label_->setBackgroundRole(QPalette::ToolTipBase);
    label_->setAutoFillBackground(true);
    label_->setMargin(2);
    label_->setFrameStyle(QFrame::Box | QFrame::Plain);
    label_->setAttribute(Qt::WA_ShowWithoutActivating, true);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

Os::HResult ToolTipWindow::create(std::unique_ptr<ToolTipWindow>& window)
{
    // The toolkit aborts the process on a widget made without its application or off its thread.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        return Os::kFail;
    }
    window.reset(new ToolTipWindow());
    return Os::kOk;
}

ToolTipWindow::~ToolTipWindow()
{
    // A widget outliving the toolkit's application is left to the process's end.
    if (QCoreApplication::instance() != nullptr) {
        delete label_;
    }
}

void ToolTipWindow::setText(const std::wstring& text)
{
    label_->setText(QString::fromStdWString(text));
    // The window's name says the tip too, for tools that read windows rather than pixels.
    label_->setWindowTitle(label_->text());
    // Not adjustSize: that keeps a window within part of the screen, wrapping or cutting the text.
    label_->resize(label_->sizeHint());
}

std::wstring ToolTipWindow::text() const
{
    return label_->text().toStdWString();
}

void ToolTipWindow::move(ScreenPoint point)
{
    label_->move(point.x, point.y);
}

void ToolTipWindow::setVisible(bool shown)
{
    label_->setVisible(shown);
}

bool ToolTipWindow::isVisible() const
{
    return label_->isVisible();
}

ScreenRect ToolTipWindow::rect() const
{
    const QRect g = label_->frameGeometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

}  // namespace Platform::Ui
