#include "platform/ui/Application.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QStyleHints>

#include <cstdlib>

namespace Platform::Ui {

namespace {

// Keeps the first exception a handler threw while the loop ran; Qt cannot
// carry exceptions through its dispatch, so the loop is left and rethrows.
std::exception_ptr pendingException;

void keepException(std::exception_ptr error)
{
    if (!pendingException) {
        pendingException = std::move(error);
    }
    QCoreApplication::exit(1);
}

class GuardedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            keepException(std::current_exception());
            return true;
        }
    }
};

GuardedApplication* app = nullptr;

}  // namespace

Application::Application(int& argc, char** argv)
{
    // Style metrics are scaled by the settings service itself; Qt must not scale again.
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    app = new GuardedApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application()
{
    delete app;
    app = nullptr;
}

bool Application::exists()
{
    return app != nullptr;
}

void runEventLoop()
{
    pendingException = nullptr;
    QApplication::exec();
    if (pendingException) {
        auto e = pendingException;
        pendingException = nullptr;
        std::rethrow_exception(e);
    }
}

void runGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        keepException(std::current_exception());
    }
}

void quitEventLoop()
{
    QCoreApplication::exit(0);
}

void postTask(std::function<void()> task)
{
    QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
}

int doubleClickTime()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

int screenWidth()
{
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

int screenHeight()
{
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

}  // namespace Platform::Ui
