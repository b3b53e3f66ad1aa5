#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/SyncTimer.h"
#include "media/resource/ResourceService.h"
#include "platform/os/ErrorCode.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {
class TitleHeaderControl;
}

namespace Component {

// What one line pair of the panel shows; memory in bytes, installed sizes in MB.
struct SystemInfoFigures {
    std::wstring cpuName;
    std::uint64_t processBytes = 0;
    std::uint64_t availableBytes = 0;
    std::int32_t installedMB = 0;
    std::wstring gpuName;
    std::uint64_t videoUsageBytes = 0;
    std::uint64_t videoBudgetBytes = 0;
    std::int32_t videoMemoryMB = 0;
};
std::wstring formatSystemInfo(const SystemInfoFigures& figures);

// The three queries of a tick; each answers a result code.
struct SystemInfoQueries {
    std::function<Platform::Os::HResult(std::uint64_t& budget, std::uint64_t& usage)> videoMemory;
    std::function<Platform::Os::HResult(std::uint64_t& bytes)> workingSet;
    std::function<Platform::Os::HResult(std::uint64_t& bytes)> availableMemory;
};
// The device layer's and the system's own.
SystemInfoQueries makeSystemInfoQueries();

// The panel's text, refreshed once a second while the control has an area.
class SystemInfoControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    explicit SystemInfoControl(Window::WindowControlList* list, Window::WindowClient& panel);
    ~SystemInfoControl() override;
    SystemInfoControl(const SystemInfoControl&) = delete;
    SystemInfoControl& operator=(const SystemInfoControl&) = delete;

    void procPaint() override;
    // Starts the timer when the control shows with an area and stops it otherwise.
    void procMove() override;
    // The tick: queries, text and repaint; a failing query leaves the text empty.
    void updateTimerEvent();
    bool isTimerRunning() const { return timerRunning_; }

    Window::WindowClient& panel;
    std::wstring text;
    SystemInfoQueries queries;

private:
    Sync::Timer timer_;
    bool timerRunning_ = false;
};

// The dockable panel "システム情報".
class SystemInfoComponent : public Window::WindowClientRenderTarget {
public:
    SystemInfoComponent();
    ~SystemInfoComponent() override;
    SystemInfoComponent(const SystemInfoComponent&) = delete;
    SystemInfoComponent& operator=(const SystemInfoComponent&) = delete;

    void procPaint() override;
    void procMove() override;
    void recreateClient(bool visible) override;

    Window::WindowControlList controls;
    std::unique_ptr<Control::TitleHeaderControl> header;
    std::unique_ptr<SystemInfoControl> view;
};

}  // namespace Component
