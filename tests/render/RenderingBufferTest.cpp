#include "render/RenderAudioWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AudioSectionFakes.h"
#include "RenderWorkerFixture.h"
#include "core/LogCapture.h"
#include "VideoSectionFakes.h"
#include "core/WorkerThread.h"
#include "effect/EffectService.h"
#include "media/resource/ResourceService.h"
#include "effect/object/WaveImageInput.h"
#include "media/ResourceBuffer.h"
#include "media/AudioBuffer.h"
#include "project/EditLock.h"
#include "render/RenderVideoWorker.h"

namespace {

using Render::RenderTaskType;
using RenderTest::Gate;

// Counts, per thread, what each holds of the lock; a release by a thread that
// holds nothing in that mode is recorded as a fault.
class HolderCheck : public Edit::EditLock::Observer {
public:
    HolderCheck() { Edit::EditLock::setObserver(this); }
    ~HolderCheck() override { Edit::EditLock::setObserver(nullptr); }
    HolderCheck(const HolderCheck&) = delete;
    HolderCheck& operator=(const HolderCheck&) = delete;

    void acquired(const Edit::EditLock&, bool shared) override
    {
        std::lock_guard lock(mutex_);
        ++held_[{std::this_thread::get_id(), shared}];
        ++acquisitions;
    }
    void released(const Edit::EditLock&, bool shared) override
    {
        std::lock_guard lock(mutex_);
        auto& count = held_[{std::this_thread::get_id(), shared}];
        if (count == 0) {
            faults.push_back(shared ? "shared release by a thread that holds none" :
                                      "exclusive release by a thread that holds none");
        } else {
            --count;
        }
        ++releases;
    }
    std::vector<std::string> snapshotFaults()
    {
        std::lock_guard lock(mutex_);
        return faults;
    }
    int held()
    {
        std::lock_guard lock(mutex_);
        int total = 0;
        for (const auto& entry : held_) {
            total += entry.second;
        }
        return total;
    }

    int acquisitions = 0;
    int releases = 0;
    std::vector<std::string> faults;

private:
    std::mutex mutex_;
    std::map<std::pair<std::thread::id, bool>, int> held_;
};

class RenderingBufferTest : public RenderTest::ServicesTest {
public:
    RenderingBufferTest()
    {
        scene().width = 16;
        scene().height = 8;
        scene().audioRate = 48000;
    }

    Render::RenderVideoWorker video{Media::Direct3DService::Get(), edit(), 1 << 20, {0.0f, 0.0f, 0.0f, 0.0f}};
    Render::RenderAudioWorker audio{edit()};
    SectionTest::SlotLog slots;
};

// The deadlock the old release-and-retake dodged: a frame waits for a buffer
// while an edit waits for the write lock and an audio task (which needs the
// lock shared) is queued. The buffer renders on its own thread without the
// lock, so the frame, then the edit, then the audio task complete. The frame
// asks while its layers are walked and waits there or in its chain.
TEST_F(RenderingBufferTest, AFrameWaitingForABufferCompletesWhileAnEditWaits)
{
    AudioTest::SceneBuilder sound(scene());
    auto tone = sound.tone(1, 0, 100);
    // Heard only: its picture has no body.
    tone.input->media = Effect::EffectMedia::Audio;
    SectionTest::SceneBuilder pictures(slots);
    pictures.scene = edit().getCurrentScene();
    auto object = pictures.input(0);
    auto& asker = static_cast<SectionTest::FakeEffect&>(*object->effects.list.front());

    for (const bool waitInChain : {false, true}) {
        SCOPED_TRACE(waitInChain ? "waits on the object thread" : "waits on the render thread");
        HolderCheck holders;
        Gate frameWaiting, writerStarted, editDone, audioDone, frameDone;
        std::shared_ptr<Render::RenderAudioWorker::RenderingBuffer> buffer;
        std::int32_t sectionCountAtWait = -1;
        auto waitForBuffer = [&] {
            sectionCountAtWait = Edit::EditLock::threadSectionCount();
            EXPECT_TRUE(buffer->wait());
        };
        asker.onPreInput = [&](Render::RenderVideoTargetObject& context) {
            frameWaiting.open();
            ASSERT_TRUE(writerStarted.wait());
            // Let the writer reach the lock; the order only makes the old deadlock likely.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            audio.requestRenderingAudio(RenderTaskType::Single, scene().id, 3,
                                        [&](std::int32_t, Media::AudioBuffer&) { audioDone.open(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            buffer = audio.requestRenderingBuffer(*context.scene, 2);
            if (!waitInChain) {
                waitForBuffer();
            }
        };
        asker.makeImage = [&] {
            if (waitInChain) {
                waitForBuffer();
            }
            return std::make_unique<Media::ResourceBuffer>(0, 0);
        };
        video.requestRenderingFrame(RenderTaskType::Single, scene().id, 0,
                                    [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { frameDone.open(); });
        ASSERT_TRUE(frameWaiting.wait());
        std::thread editor([&] {
            writerStarted.open();
            edit().getLock().lock();
            editDone.open();
            edit().getLock().unlock();
        });

        const bool frame = frameDone.wait();
        const bool edited = editDone.wait();
        const bool played = audioDone.wait();
        editor.join();
        ASSERT_TRUE(frame) << "the frame never completed";
        EXPECT_TRUE(edited);
        EXPECT_TRUE(played);
        video.getThread().waitIdle();
        audio.getThread().waitIdle();

        EXPECT_EQ(sectionCountAtWait, 1);
        ASSERT_TRUE(buffer);
        ASSERT_EQ(buffer->block.sampleCount, 1600);
        for (std::int32_t i = 0; i < 1600; i += 123) {
            EXPECT_NEAR(buffer->block.getChannelData(0)[i], AudioTest::toneAt(3200 + i), 1e-6);
        }
        // The buffer task ran inside the frame's section without a lock call of its own.
        EXPECT_EQ(tone.input->last().sectionCount, 1);
        EXPECT_TRUE(holders.snapshotFaults().empty()) << holders.snapshotFaults().front();
        EXPECT_EQ(holders.acquisitions, holders.releases);
        EXPECT_EQ(holders.held(), 0);
        // Frame, edit and audio task: one acquisition each.
        EXPECT_EQ(holders.acquisitions, 3);
    }
}

TEST_F(RenderingBufferTest, BuffersRenderOnTheirOwnThreadWithTheirOwnKeys)
{
    AudioTest::SceneBuilder sound(scene());
    auto self = sound.sceneAudio(0, audio, scene());
    Edit::ReadSection read = edit().getReadSection();
    // The audio worker's own set holds a key the buffer must not see.
    audio.activeSceneKeys().insert(scene().id);
    auto buffer = audio.requestRenderingBuffer(scene(), 0);
    ASSERT_TRUE(buffer->wait());
    audio.waitObjectIdle();
    // The buffer's section opened; the scene inside itself was refused there.
    EXPECT_EQ(self.input->innerSamples(), 1600);
    EXPECT_EQ(buffer->block.sampleCount, 1600);
    EXPECT_EQ(audio.activeSceneKeys().count(scene().id), 1u);
    audio.activeSceneKeys().clear();
}

TEST_F(RenderingBufferTest, ABufferOfAnInvalidSceneEndsEmptyWithTheErrorLogged)
{
    LogCapture log;
    auto broken = edit().project.getOrCreateScene(6);
    broken->videoRate = 0;
    Edit::ReadSection read = edit().getReadSection();
    auto buffer = audio.requestRenderingBuffer(*broken, 0);
    ASSERT_TRUE(buffer->wait());
    EXPECT_EQ(buffer->block.sampleCount, 0);
    audio.getBufferThread().waitIdle();
    std::vector<std::string> errors;
    for (const auto& line : log.snapshot()) {
        if (line.source == "Worker::WorkerThread::processTask") {
            errors.push_back(line.text("|"));
        }
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("[RenderAudioBufferWorker] exception."), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("invalid scene settings."), std::string::npos) << errors[0];
}

TEST_F(RenderingBufferTest, AWaitReturnsWhenTheWorkerDroppedTheTask)
{
    audio.stop();
    auto buffer = audio.requestRenderingBuffer(scene(), 0);
    EXPECT_TRUE(buffer->wait());
    EXPECT_EQ(buffer->block.sampleCount, 0);
}

// The waveform input without a file draws the scene's own sound from a rendering buffer:
// it waits with the frame's read section held while an edit waits for the write lock,
// and a buffer whose task was dropped gives no picture.
TEST_F(RenderingBufferTest, TheWaveformInputDrawsTheScenesSoundAndNothingOfADroppedBuffer)
{
    AudioTest::SceneBuilder sound(scene());
    sound.tone(1, 0, 100);
    // Its play position looks its movements up there; its shaders draw through the built-in set.
    System::Singleton<Effect::EffectService> effects;
    System::Singleton<Resource::ResourceService> resources;
    Effect::WaveImageInput wave;
    wave.createResource();
    wave.width.setValueAt(64, 0);
    wave.height.setValueAt(32, 0);
    auto object = std::make_shared<Edit::Object>(0, 0, 100);
    Render::RenderVideoTargetObject context;
    context.scene = &scene();
    context.object = object;
    context.frame = 2;
    context.sectionTime = object->frame.getSectionTime(2, 2);

    Gate writerStarted, editDone;
    std::unique_ptr<Media::ResourceBuffer> image;
    std::thread editor;
    {
        Edit::ReadSection read = edit().getReadSection();
        wave.preInputVideo(context);
        // Without the render service nothing was asked for.
        EXPECT_EQ(context.preInputBuffer, nullptr);
        context.preInputBuffer = audio.requestRenderingBuffer(scene(), 2);
        editor = std::thread([&] {
            writerStarted.open();
            edit().getLock().lock();
            editDone.open();
            edit().getLock().unlock();
        });
        EXPECT_TRUE(writerStarted.wait());
        // The editor thread is joined below whatever the input does.
        try {
            image = wave.inputVideo(context);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_FALSE(editDone.isOpen());
    }
    EXPECT_TRUE(editDone.wait()) << "the edit never got the lock";
    editor.join();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 64u);
    EXPECT_EQ(image->height, 32u);

    auto dropped = std::make_shared<Render::RenderAudioWorker::RenderingBuffer>();
    dropped->event.set();
    context.preInputBuffer = dropped;
    EXPECT_EQ(wave.inputVideo(context), nullptr);
    // No buffer at all: nothing either.
    context.preInputBuffer.reset();
    EXPECT_EQ(wave.inputVideo(context), nullptr);
}

}  // namespace
