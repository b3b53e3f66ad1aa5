#include "platform/ui/GuiApplication.h"

#include "platform/os/Locale.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QScreen>
#include <QStyleHints>
#include <QTranslator>

#include <cmath>
#include <cstdio>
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

// The toolkit's own texts (the standard dialogs' buttons and labels) in the interface's
// language, from the toolkit's translations folder; without the file they stay English. The
// application object owns the translator.
void loadToolkitTexts()
{
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
    }
}

std::optional<DesktopFacts> factsOverride;

QtMessageHandler handlerBeforeStart = nullptr;

// The toolkit reports a start it cannot make (no display to connect to, no platform plugin)
// as a fatal message, after which it aborts. Nothing of the user's is open yet: the start
// ends with the message and status 1 instead.
void endStartOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (handlerBeforeStart != nullptr) {
        handlerBeforeStart(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    if (type == QtFatalMsg) {
        std::fflush(stderr);
        std::_Exit(1);
    }
}

}  // namespace

GuiApplication::GuiApplication(int& argc, char** argv)
{
    // Style metrics are scaled by the settings service itself; Qt must not scale again.
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    handlerBeforeStart = qInstallMessageHandler(endStartOnFatal);
    app = new GuardedApplication(argc, argv);
    qInstallMessageHandler(handlerBeforeStart);
    // QApplication has just run setlocale(LC_ALL, ""): numbers and UTF-8 come back.
    Platform::Os::setupLocale();
    QApplication::setQuitOnLastWindowClosed(false);
    loadToolkitTexts();
}

GuiApplication::~GuiApplication()
{
    delete app;
    app = nullptr;
}

bool GuiApplication::exists()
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

DesktopFacts desktopFacts()
{
    if (factsOverride) {
        return *factsOverride;
    }
    DesktopFacts facts;
    if (QGuiApplication::instance() == nullptr) {
        return facts;
    }
    const QStyleHints* hints = QGuiApplication::styleHints();
    // Qt's flash time is a whole on-and-off cycle; 0 means no blinking, which keeps the default.
    if (hints->cursorFlashTime() > 0) {
        facts.caretBlinkTime = hints->cursorFlashTime() / 2;
    }
    facts.dragWidth = hints->startDragDistance();
    facts.dragHeight = hints->startDragDistance();
    facts.doubleClickTime = hints->mouseDoubleClickInterval();
    if (hints->keyboardAutoRepeatRate() > 0) {
        facts.keyboardRepeat = 1000 / hints->keyboardAutoRepeatRate();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        facts.screenWidth = screen->geometry().width();
        facts.screenHeight = screen->geometry().height();
        facts.dpi = static_cast<int>(std::lround(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
    }
    return facts;
}

void setDesktopFactsOverride(std::optional<DesktopFacts> facts)
{
    factsOverride = std::move(facts);
}

}  // namespace Platform::Ui
