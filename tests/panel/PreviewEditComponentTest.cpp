#include "panel/preview/PreviewEditComponent.h"

#include "panel/preview/PreviewControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "core/WorkerThread.h"
#include "media/ImageBuffer.h"
#include "media/ShaderTestSupport.h"
#include "platform/draw/Bitmap.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "media/XAudio2Service.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "window/MouseCursor.h"
#include "window/WindowService.h"

// After the program's headers: the toolkit defines words they use.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

// Only a hang guard, never a speed limit.
constexpr int kWatchdogMs = 120000;

using Render::RenderTaskType;

class PreviewEditComponentTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    PreviewEditComponentTest()
    {
        core->postCommand = &Window::WindowService::postCommand;
        core->sendCommand = &Window::WindowService::sendCommand;
        core->runCommand = [this](Event::EventCommandType type, std::intptr_t,
                                  Event::CommandPayload* payload) {
            if (type != Event::EventCommandType::SetClipboardImage) {
                return;
            }
            using Owned = Event::Payload<std::shared_ptr<const Media::ImageBuffer>>;
            const auto* owned = dynamic_cast<const Owned*>(payload);
            clipboard.push_back(owned ? owned->value : nullptr);
        };
        Edit::Scene& s = scene();
        s.width = 8;
        s.height = 6;
        s.background = {0.2f, 0.4f, 0.8f, 0.5f};
        s.view.cursorFrame = 3;
    }

    Edit::Scene& scene() { return *System::Singleton<Edit::EditService>::getInstance()->getCurrentScene(); }
    Render::RenderVideoWorker& worker()
    {
        return System::Singleton<Render::RenderService>::getInstance()->getVideoWorker();
    }
    Component::PreviewEditComponent& panel()
    {
        return *System::Singleton<Component::PreviewEditComponent>::getInstance();
    }

    // Runs the interface thread's queue until the condition holds; false when the guard ran out.
    static bool runUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer guard(kWatchdogMs);
        while (!done()) {
            if (guard.hasExpired()) {
                return false;
            }
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Opens the panel's context menu; the item at the position is chosen while it is
    // open, after its captions were noted.
    std::vector<std::wstring> chooseFromContextMenu(int position)
    {
        std::vector<std::wstring> captions;
        QTimer::singleShot(0, [&captions, position] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                captions.push_back(action->text().toStdWString());
            }
            menu->setActiveAction(menu->actions().at(position));
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &key);
        });
        panel().onContextMenu(10, 10);
        return captions;
    }

    // Holds the render worker's thread until released, so that requests stay queued.
    class HeldWorker {
    public:
        explicit HeldWorker(Render::RenderVideoWorker& worker)
        {
            std::promise<void> running;
            std::future<void> started = running.get_future();
            worker.getThread().addTask(99, [running = std::make_shared<std::promise<void>>(std::move(running)),
                                            released = released_] {
                running->set_value();
                released.wait_for(std::chrono::milliseconds(kWatchdogMs));
            });
            started.wait_for(std::chrono::milliseconds(kWatchdogMs));
        }
        ~HeldWorker() { release_.set_value(); }
        HeldWorker(const HeldWorker&) = delete;
        HeldWorker& operator=(const HeldWorker&) = delete;

    private:
        std::promise<void> release_;
        std::shared_future<void> released_ = release_.get_future().share();
    };

    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    std::vector<std::shared_ptr<const Media::ImageBuffer>> clipboard;
    LogCapture log;
    struct Shaders {
        Shaders() { ShaderTest::shared(); }
    } shaders;
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    System::Singleton<Media::XAudio2Service> audio;
    System::Singleton<Render::RenderService> render;
    System::Singleton<Window::MouseCursor> cursor;
    System::Singleton<Window::WindowService> windows;
    System::Singleton<Component::PreviewEditComponent> preview;
};

// A byte of the background (0.2, 0.4, 0.8) at alpha 0.5, premultiplied or not.
int byteOf(float value)
{
    return static_cast<int>(value * 255.0f + 0.5f);
}

TEST_F(PreviewEditComponentTest, TheCursorFrameRenderedByTheWorkerReachesThePanel)
{
    EXPECT_EQ(panel().getFrameBitmap(), nullptr);
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
    // The worker logs after it handed the frame over, so the line may come later.
    EXPECT_TRUE(runUntil([this] {
        return log.contains("VERBOSE|Render::RenderVideoWorker::requestRenderingFrame|rendered video frame [3](0)");
    }));
    const Platform::Draw::Bitmap& frame = *panel().getFrameBitmap();
    ASSERT_EQ(frame.getWidth(), 8);
    ASSERT_EQ(frame.getHeight(), 6);
    // Premultiplied 0xAARRGGBB of the cleared background, in every corner.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 0}, std::pair{0, 5}, std::pair{7, 5}}) {
        const std::uint32_t pixel = frame.getPixel(x, y);
        EXPECT_NEAR(int(pixel >> 24), byteOf(0.5f), 1) << x << "," << y;
        EXPECT_NEAR(int(pixel >> 16 & 0xff), byteOf(0.1f), 1) << x << "," << y;
        EXPECT_NEAR(int(pixel >> 8 & 0xff), byteOf(0.2f), 1) << x << "," << y;
        EXPECT_NEAR(int(pixel & 0xff), byteOf(0.4f), 1) << x << "," << y;
    }
    // Fitted into the panel and centred on the wider axis.
    auto& preview = panel().getPreviewControl();
    const auto r = preview.getFrameRect();
    const float w = float(preview.fullRect.width);
    const float h = float(preview.fullRect.height);
    ASSERT_GT(w, 0.0f);
    EXPECT_NEAR((r.right - r.left) * 6.0f, (r.bottom - r.top) * 8.0f, 1e-2f);
    EXPECT_TRUE((r.left == 0.0f && r.right == w) || (r.top == 0.0f && r.bottom == h));
    EXPECT_NEAR(r.left + r.right, w, 1e-3f);
    EXPECT_NEAR(r.top + r.bottom, h, 1e-3f);
}

TEST_F(PreviewEditComponentTest, AHiddenPanelRequestsNothingAndShowingItRequestsAtOnce)
{
    panel().setVisible(false);
    panel().requestFrame(3, false);
    worker().getThread().waitIdle();
    worker().waitObjectIdle();
    EXPECT_FALSE(log.contains("rendered video frame"));
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
}

// The player's presented frame reaches the panel through the play-frame listener.
TEST_F(PreviewEditComponentTest, PlaybackShowsThePresentedFrame)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    panel().setVisible(true);
    ASSERT_TRUE(runUntil([this] { return panel().getFrameBitmap() != nullptr; }));
    scene().background = {1.0f, 0.0f, 0.0f, 1.0f};
    scene().layers.lastFrame = 30;
    auto& service = *System::Singleton<Render::RenderService>::getInstance();
    Render::MoviePlayer& player = service.getPlayer();
    // A buffer of two frames: the clock starts once both are in and the workers are idle.
    player.bufferTime = 0;
    player.play(static_cast<std::int32_t>(RenderTaskType::EditPlayback), false);
    player.onTimer();
    service.getVideoWorker().getThread().waitIdle();
    service.getAudioWorker().getThread().waitIdle();
    player.onTimer();
    EXPECT_EQ(scene().view.playFrame, 3) << "presented from the cursor on";
    ASSERT_NE(panel().getFrameBitmap(), nullptr);
    EXPECT_EQ(panel().getFrameBitmap()->getPixel(0, 0), 0xffff0000u) << "the played frame, not the still one";
    player.stop(false);
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(PreviewEditComponentTest, EachClipboardItemRendersOnceMoreAndPostsTheSceneImage)
{
    struct Case {
        const char* name;
        int position;
        std::uint32_t format;
        // B, G, R, A of the image's first pixel; -1 not checked.
        int bgra[4];
    };
    // 88 drops the alpha: the premultiplied colour as it is; 87 keeps it, straight.
    const Case cases[] = {
        {"plain", 0, 88, {byteOf(0.4f), byteOf(0.2f), byteOf(0.1f), -1}},
        {"with alpha", 1, 87, {byteOf(0.8f), byteOf(0.4f), byteOf(0.2f), byteOf(0.5f)}},
    };
    panel().setVisible(true);
    for (const Case& c : cases) {
        clipboard.clear();
        std::vector<std::wstring> captions;
        {
            HeldWorker held(worker());
            captions = chooseFromContextMenu(c.position);
            // Still requests and playback give way to nothing of the copy's key.
            for (const auto type : {RenderTaskType::EditPreview, RenderTaskType::ScenePreview,
                                    RenderTaskType::EditPlayback, RenderTaskType::ScenePlayback}) {
                worker().cancelRequests(type);
            }
        }
        ASSERT_GE(captions.size(), 2u) << c.name;
        EXPECT_EQ(captions[0], L"クリップボードにイメージをコピー") << c.name;
        EXPECT_EQ(captions[1], L"クリップボードにイメージをコピー(背景透過)") << c.name;
        ASSERT_TRUE(runUntil([this] { return !clipboard.empty(); })) << c.name;
        ASSERT_EQ(clipboard.size(), 1u) << c.name;
        const auto& image = clipboard.front();
        ASSERT_NE(image, nullptr) << c.name << ": the image travels with the command";
        EXPECT_EQ(image->format, c.format) << c.name;
        EXPECT_EQ(image->width, 8u) << c.name;
        EXPECT_EQ(image->height, 6u) << c.name;
        for (int i = 0; i < 4; ++i) {
            if (c.bgra[i] >= 0) {
                EXPECT_NEAR(int(image->pixels.data[i]), c.bgra[i], 1) << c.name << " byte " << i;
            }
        }

        // Its key is the one-off render's: cancelling that key drops it.
        clipboard.clear();
        {
            HeldWorker held(worker());
            chooseFromContextMenu(c.position);
            worker().cancelRequests(RenderTaskType::Single);
        }
        worker().getThread().waitIdle();
        worker().waitObjectIdle();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(clipboard.empty()) << c.name;
    }
}

}  // namespace
