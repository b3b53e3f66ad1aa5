#pragma once

// The services a render worker needs (settings, GPU, events, undo, edit) over
// software GL, and the waits the worker tests use instead of sleeps.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/MediaTestSupport.h"
#include "media/ShaderTestSupport.h"
#include "core/EventService.h"
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/XAudio2Service.h"
#include "platform/gpu/ContextScope.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace RenderTest {

// Generous: only a hang guard, never a speed limit.
constexpr auto kWatchdog = std::chrono::seconds(120);

// A one-shot gate.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // False when the watchdog ran out.
    bool wait()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kWatchdog, [this] { return open_; });
    }
    bool isOpen()
    {
        std::lock_guard lock(mutex_);
        return open_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Thread-safe list of what happened, in order.
class Journal {
public:
    void add(const std::string& entry)
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }
    std::vector<std::string> entries()
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

// One texel of a half-float frame, read on the calling thread.
inline ShaderTest::Pixel texelOf(Media::RenderBuffer& frame, std::uint32_t x, std::uint32_t y)
{
    auto& service = Media::Direct3DService::Get();
    Platform::Gpu::ContextScope scope(*service.device);
    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
    EXPECT_GE(service.device->createStagingTexture(frame.texture->desc(), staging), 0);
    EXPECT_GE(service.context->copyResource(staging, frame.texture), 0);
    Platform::Gpu::MappedSubresource mapped;
    EXPECT_GE(service.context->map(staging, mapped), 0);
    std::uint16_t h[4];
    std::memcpy(h, static_cast<const std::uint8_t*>(mapped.data) + std::size_t(y) * mapped.rowPitch + x * 8, 8);
    service.context->unmap(staging);
    return {ShaderTest::fromHalf(h[0]), ShaderTest::fromHalf(h[1]), ShaderTest::fromHalf(h[2]),
            ShaderTest::fromHalf(h[3])};
}

// Also for fixtures of other folders that have a base test class of their own.
struct Services {
    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::getInstance(); }
    Edit::Scene& scene() { return *edit().getCurrentScene(); }

    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Event::EventService> events;
    // The render service's player needs it; the voices open only when it plays.
    System::Singleton<Media::XAudio2Service> audio;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editHolder;
};

class ServicesTest : public ::testing::Test, public Services {};

}  // namespace RenderTest
