#include "platform/ui/Application.h"

#include "platform/os/Locale.h"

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

class GuardedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (!pendingException) {
                pendingException = std::current_exception();
            }
            QCoreApplication::exit(1);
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
    // QApplication has just run setlocale(LC_ALL, ""): numbers and UTF-8 come back.
    Platform::Os::setupLocale();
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
