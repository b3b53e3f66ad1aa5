/*
 * Runs the script lock and the drawing lock against each other on two threads and checks that
 * neither blocks the other for good. One thread repeatedly creates an effect instance, draws on a
 * render target and runs Lua, while the test's own thread evaluates expressions through the same
 * service. Both sides only count their failures; the counts are checked after the join. A timer
 * thread aborts the process if the work does not end in time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "ScriptHarness.h"
#include "media/MediaTestSupport.h"
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/RenderTargetDirect3D.h"
#include "media/ResourceBuffer.h"
#include "platform/draw/Brush.h"
#include "script/ScriptPluginInstance.h"
#include "script/ScriptService.h"

namespace script_lock_test {

namespace {

// Ends the process when the threads under test stop making progress: a deadlock
// shows as this message instead of a hung run.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread([this, limit] {
              // The predicate is tested under the lock before waiting and after each wake-up, so a
              // finish set before the wait begins is still seen and a spurious wake-up does not
              // count as one.
              std::unique_lock lock(mutex);
              if (!done.wait_for(lock, limit, [this] { return finished; })) {
                  std::fprintf(stderr, "watchdog: the script and drawing locks deadlocked\n");
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Declared last: members are built in declaration order, so the mutex, condition and flag
    // exist before the thread starts using them.
    std::thread thread;
};

}  // namespace

TEST(ScriptLocks, ARenderThreadDrawingInsideItsRunAndExpressionsOfTheInterfaceThread)
{
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3d;
    Plugin::ScriptService service;
    auto engine = std::dynamic_pointer_cast<Plugin::LuaBase>(service.findScriptPlugin());
    ASSERT_TRUE(engine);
    ScriptHarness h(engine);
    Media::ResourceBuffer buffer(32, 32);
    auto target = Media::RenderTargetDirect3D::create(buffer);
    Platform::Draw::SolidColorBrush red(Platform::Draw::Color{1, 0, 0, 1});

    Watchdog watchdog(std::chrono::seconds(120));
    std::atomic<int> ownerErrors{0};
    std::atomic<int> runErrors{0};
    constexpr int kRuns = 40;
    std::thread render([&] {
        // A copy for this thread carries obj.ox from run to run, so 40 runs adding 1 each must
        // leave 40 in position[0].
        Render::RenderVideoTargetObject context = h.context;
        for (int i = 0; i < kRuns; ++i) {
            try {
                auto instance = engine->createEffectInstance(*h.effect, context);
                // The new instance must already hold the script lock for this thread, exactly one
                // level deep.
                if (!service.getLock().heldByThisThread() || service.getLock().levels() != 1) {
                    ++ownerErrors;
                }
                {
                    // The drawing lock inside the script lock, released before Lua runs.
                    Media::RenderTargetDirect3D::DrawScope scope(*target);
                    target->getTarget()->fillRectangle(Platform::Draw::RectF{0, 0, 4, 4}, red);
                }
                instance->executeEffect("obj.ox = obj.ox + 1");
            } catch (const std::exception&) {
                // An exception leaving a std::thread function would terminate the process, so it
                // is counted instead.
                ++runErrors;
            }
        }
        if (context.view.position[0] != static_cast<float>(kRuns)) {
            ++runErrors;
        }
    });
    int wrong = 0;
    for (int i = 0; i < kRuns; ++i) {
        if (service.executeCalc(L"1+2*3") != 7.0) {
            ++wrong;
        }
        if (service.getLock().heldByThisThread()) {
            ++ownerErrors;
        }
    }
    render.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ownerErrors.load(), 0);
    EXPECT_EQ(runErrors.load(), 0);
    EXPECT_EQ(service.getLock().levels(), 0);
}

}  // namespace script_lock_test
