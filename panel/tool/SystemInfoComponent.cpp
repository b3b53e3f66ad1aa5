/*
 * Shows processor, memory and graphics figures in a dockable panel. The inner control owns a
 * one-second timer that runs only while the control is visible with an area; each tick queries the
 * figures, formats them into one text and paints it. The timer's handle is registered with the
 * window service, which calls back into the control, so registration and removal have to stay
 * paired. The outer panel holds the header and the control, and passes layout and painting on to
 * them.
 */
#include "panel/tool/SystemInfoComponent.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/Exception.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "media/Direct3DService.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/TextLayout.h"
#include "platform/gpu/VideoMemory.h"
#include "platform/os/Machine.h"
#include "window/WindowService.h"
#include "window/widget/TitleHeaderControl.h"

namespace Component {

namespace {

constexpr const char* kSystemInfoPlace = "Component::SystemInfoControl::updateTimerEvent";
constexpr std::uint32_t kSystemInfoInterval = 1000;
constexpr double kSystemInfoMegabyte = 1048576.0;

double systemInfoMB(std::uint64_t bytes)
{
    return static_cast<double>(bytes) / kSystemInfoMegabyte;
}

}  // namespace

std::wstring formatSystemInfo(const SystemInfoFigures& f)
{
    // Usage can exceed the budget, and the unsigned subtraction would then wrap to a huge number.
    // Taking the smaller value first gives 0: a budget of 4096 MB with 5000 MB used leaves 0.
    const std::uint64_t rest = f.videoBudgetBytes - std::min(f.videoBudgetBytes, f.videoUsageBytes);
    // Each memory line reads used, still available, installed. Installed sizes are rounded to
    // whole gigabytes, so 16264 MB, or 15.88 GB, shows as 16GB.
    return System::formatString(L"CPU: %s\nMEM: %1.1lfMB / %1.1fMB / %dGB\n\nGPU: %s\nMEM: %1.1lfMB / %1.1fMB / %dGB",
                                f.cpuName.c_str(), systemInfoMB(f.processBytes), systemInfoMB(f.availableBytes),
                                static_cast<int>(std::lround(f.installedMB / 1024.0)), f.gpuName.c_str(),
                                systemInfoMB(f.videoUsageBytes), systemInfoMB(rest),
                                static_cast<int>(std::lround(f.videoMemoryMB / 1024.0)));
}

SystemInfoQueries makeSystemInfoQueries()
{
    SystemInfoQueries queries;
    // The service is looked up on each call, not captured, so a tick works with the device present
    // at that moment. Without one the failure code makes the tick clear its text.
    queries.videoMemory = [](std::uint64_t& budget, std::uint64_t& usage) -> Platform::Os::HResult {
        auto* direct3d = System::Singleton<Media::Direct3DService>::getInstance();
        if (direct3d == nullptr || !direct3d->device) {
            return Platform::Os::kFail;
        }
        return Platform::Gpu::queryVideoMemory(*direct3d->device, budget, usage);
    };
    queries.workingSet = [](std::uint64_t& bytes) { return Platform::Os::processWorkingSetBytes(bytes); };
    queries.availableMemory = [](std::uint64_t& bytes) { return Platform::Os::availablePhysicalMemoryBytes(bytes); };
    return queries;
}

// Starts with an empty rectangle, so the timer waits for a procMove that finds an area.
SystemInfoControl::SystemInfoControl(Window::WindowControlList* list, Window::WindowClient& owner)
    : WindowControlRenderTarget(list, 0, 0, 0, 0), panel(owner), queries(makeSystemInfoQueries())
{
}

SystemInfoControl::~SystemInfoControl()
{
    // The registered callback holds this pointer, so the handle must be removed before the control
    // is gone. The timer is a member and its handle still exists here.
    if (timerRunning_) {
        timer_.clear();
        if (auto* windows = System::Singleton<Window::WindowService>::getInstance()) {
            windows->removeWaitHandle(timer_.getHandle());
        }
    }
}

void SystemInfoControl::procMove()
{
    const bool shown = !panel.isHidden() && visible != 0 && fullRect.width > 0 && fullRect.height > 0;
    // Acts only when the state changes. A resize while the timer runs returns here, so the handle
    // is not registered twice and the interval is not restarted.
    if (shown == timerRunning_) {
        return;
    }
    auto* windows = System::Singleton<Window::WindowService>::getInstance();
    if (shown) {
        timer_.setInterval(kSystemInfoInterval);
        if (windows != nullptr) {
            windows->addWaitHandle(timer_.getHandle(), [this] { updateTimerEvent(); });
        }
    } else {
        timer_.clear();
        if (windows != nullptr) {
            windows->removeWaitHandle(timer_.getHandle());
        }
    }
    timerRunning_ = shown;
}

void SystemInfoControl::updateTimerEvent()
{
    // The first failing query leaves the block before the text is formatted, so half-filled
    // figures are not shown. A missing settings service is no failure: the processor name stays
    // empty and the installed size 0.
    try {
        SystemInfoFigures figures;
        System::checkHResult(queries.videoMemory(figures.videoBudgetBytes, figures.videoUsageBytes),
                             "gpu::Device::queryVideoMemory", kSystemInfoPlace);
        System::checkHResult(queries.workingSet(figures.processBytes), "os::processWorkingSetBytes",
                             kSystemInfoPlace);
        System::checkHResult(queries.availableMemory(figures.availableBytes), "os::availablePhysicalMemoryBytes",
                             kSystemInfoPlace);
        if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
            figures.cpuName = settings->system.cpuName;
            figures.installedMB = settings->system.memoryMB;
        }
        if (auto* direct3d = System::Singleton<Media::Direct3DService>::getInstance()) {
            figures.gpuName = direct3d->gpuName;
            figures.videoMemoryMB = direct3d->gpuMemory;
        }
        text = formatSystemInfo(figures);
    } catch (const std::exception&) {
        text.clear();
    }
    // Reached after success and failure alike, so a failed tick also wipes the figures of the one
    // before.
    procPaint();
}

void SystemInfoControl::procPaint()
{
    // The preparation comes last in the condition, so a hidden or empty control does not start it,
    // and the paint scope opens only once it has succeeded.
    if (panel.isHidden() || fullRect.width <= 0 || fullRect.height <= 0 || !preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    // Filled before the text is checked; otherwise an emptied text would leave the old one on
    // screen.
    fillArea(brushes->background.createResource());
    if (Font == nullptr || text.empty()) {
        return;
    }
    const auto layout = Resource::TextLayout::create((*Font)[0], text.c_str(), 0);
    if (layout) {
        drawTextLayout(*layout, 4.0f, 2.0f, brushes->text.createResource());
    }
}

SystemInfoComponent::SystemInfoComponent()
    : Window::WindowClientRenderTarget(L"システム情報", "Window.system.info",
                                       Window::PlacementRecord{0.0f, 0.7f, 1.0f, 1.0f, 4, false}, 1),
      controls(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    header = std::make_unique<Control::TitleHeaderControl>(&controls, *this, L"システム情報");
    view = std::make_unique<SystemInfoControl>(&controls, *this);
    // A docked panel leaves room for its header, a floating one starts at the top. This is decided
    // once, at construction.
    view->layoutY = isFloating() ? 0 : Control::TitleHeaderControl::getHeight();
    controls.updateRect();
}

SystemInfoComponent::~SystemInfoComponent()
{
    // Both controls were handed the list at creation, so they go in reverse order while it still
    // exists.
    view.reset();
    header.reset();
}

void SystemInfoComponent::procPaint()
{
    if (isHidden()) {
        return;
    }
    header->procPaint();
    view->procPaint();
}

void SystemInfoComponent::procMove()
{
    controls.updateRect();
}

void SystemInfoComponent::recreateClient(bool visible)
{
    System::Singleton<SystemInfoComponent>::recreateInstance(visible);
}

}  // namespace Component
