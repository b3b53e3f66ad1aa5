// 10,000 pointer moves over a window with 500 input targets, each translated
// from the toolkit's event and dispatched to the target under the pointer,
// against the same events sent to a bare widget that does nothing with them.
// Goal: within 3 × the bare widget's time per move, on one core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"
#include "window/WindowMouse.h"
#include "window/WindowService.h"

// After the program's headers: the toolkit defines words they use.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMoves = 10000;
constexpr int kTargets = 500;
constexpr int kRounds = 7;

class Target final : public Window::WindowMouse {
public:
    Target(Platform::Ui::Window* window, Window::WindowRect area, int depth)
        : WindowMouse(window, &area_, depth), area_(area)
    {
    }
    void onMouseMove(std::int32_t x, std::int32_t) override { sum += x; }
    long long sum = 0;

private:
    Window::WindowRect area_;
};

class Hook final : public Platform::Ui::WindowHook {
public:
    bool windowProc(Platform::Ui::Window& window, const Platform::Ui::Message& message) override
    {
        return window.defaultProc(message);
    }
};

double perMove(QWidget& receiver, std::vector<std::unique_ptr<QMouseEvent>>& events)
{
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const auto begin = Clock::now();
        for (auto& event : events) {
            QCoreApplication::sendEvent(&receiver, event.get());
        }
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - begin).count() / kMoves;
        best = std::min(best, ns);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    Platform::Ui::GuiApplication app(argc, argv);
    System::Singleton<Window::MouseCursor> cursor;
    Platform::Ui::setClassProcedure(&Window::WindowService::classProc);
    Hook hook;
    Platform::Ui::Window window;
    window.setHook(&hook);
    window.resize(1000, 600);
    window.show();

    // A panel under everything and a grid of widgets on it, as a busy window has.
    std::vector<std::unique_ptr<Target>> targets;
    targets.push_back(std::make_unique<Target>(&window, Window::WindowRect{0, 0, 1000, 600}, 100));
    for (int i = 1; i < kTargets; ++i) {
        const int column = i % 25;
        const int row = i / 25;
        targets.push_back(
            std::make_unique<Target>(&window, Window::WindowRect{column * 40, row * 30, 38, 28}, 201 + i % 3));
    }

    // A pointer sweeping across the window; no two neighbouring moves share a position.
    std::vector<std::unique_ptr<QMouseEvent>> events;
    events.reserve(kMoves);
    for (int i = 0; i < kMoves; ++i) {
        const QPointF at((i * 7) % 1000, (i * 3) % 600 + (i % 2));
        events.push_back(std::make_unique<QMouseEvent>(QEvent::MouseMove, at, window.widget()->mapToGlobal(at),
                                                       Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    }
    QWidget bare;
    bare.resize(1000, 600);
    bare.setMouseTracking(true);

    const double baseline = perMove(bare, events);
    const double dispatched = perMove(*window.widget(), events);
    const double ratio = dispatched / baseline;
    std::printf("bare widget        %8.1f ns per move\n", baseline);
    std::printf("translated + %d   %8.1f ns per move\n", kTargets, dispatched);
    std::printf("ratio              %8.2f (goal: at most 3)   %s\n", ratio, ratio <= 3.0 ? "ok" : "GOAL MISSED");
    Platform::Ui::setClassProcedure(nullptr);
    return 0;
}
