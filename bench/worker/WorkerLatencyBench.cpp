// Median and 99th percentile of two hand-offs: a task posted to a worker until
// it starts, and a command posted from a worker until the interface thread
// dispatches it. Goals: median under 50 us, 99th percentile under 1 ms.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/WorkerThread.h"
#include "platform/ui/GuiApplication.h"
#include "window/WindowService.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSamples = 5000;

struct Result {
    double median;
    double p99;
};

Result summarise(std::vector<double> micros)
{
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 99 / 100]};
}

void report(const char* name, const Result& r)
{
    const bool met = r.median < 50.0 && r.p99 < 1000.0;
    std::printf("%-28s median %8.1f us   p99 %8.1f us   %s\n", name, r.median, r.p99, met ? "ok" : "GOAL MISSED");
}

Result taskHandOff()
{
    Worker::WorkerThread worker("BenchWorker");
    std::vector<double> micros;
    micros.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        std::atomic<bool> done{false};
        Clock::time_point started;
        const auto posted = Clock::now();
        worker.postTask([&] {
            started = Clock::now();
            done = true;
        });
        while (!done) {
            std::this_thread::yield();
        }
        micros.push_back(std::chrono::duration<double, std::micro>(started - posted).count());
    }
    return summarise(std::move(micros));
}

Result commandDispatch()
{
    auto& events = *System::Singleton<Event::EventService>::getInstance();
    auto& windows = *System::Singleton<Window::WindowService>::getInstance();
    std::vector<double> micros;
    micros.reserve(kSamples);
    std::atomic<bool> dispatched{false};
    Clock::time_point posted;
    events.frameRenderedListeners.subscribe(&micros, [&](int, int frame) {
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - posted).count());
        dispatched = true;
        if (frame == kSamples - 1) {
            Platform::Ui::quitEventLoop();
        }
    });
    std::thread producer([&] {
        for (int i = 0; i < kSamples; ++i) {
            dispatched = false;
            posted = Clock::now();
            Event::postEventCommand(Event::EventCommandType::EditPreviewFrame, i);
            while (!dispatched) {
                std::this_thread::yield();
            }
        }
    });
    windows.processMessage();
    producer.join();
    events.removeListeners(&micros);
    return summarise(std::move(micros));
}

}  // namespace

int main(int argc, char** argv)
{
    Platform::Ui::GuiApplication ui(argc, argv);
    // The main window paints with the style's colours, which the settings hold.
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Event::EventService> events;
    System::Singleton<Window::WindowService> windows;
    // Commands reach the main window as the program wires them.
    System::coreHooks().postCommand = &Window::WindowService::postCommand;
    report("worker task hand-off", taskHandOff());
    report("command post to dispatch", commandDispatch());
    return 0;
}
