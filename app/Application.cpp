#include "app/Application.h"

#include <optional>

#include "app/Hooks.h"
#include "command/MainMenu.h"
#include "core/ApplicationState.h"
#include "core/CacheService.h"
#include "core/EventService.h"
#include "core/Exception.h"
#include "core/FailurePath.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/Logger.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/ThreadPriority.h"
#include "core/TranslateService.h"
#include "core/Version.h"
#include "dialog/ErrorBox.h"
#include "effect/EffectService.h"
#include "media/Direct2DService.h"
#include "media/Direct3DService.h"
#include "media/ImageService.h"
#include "media/XAudio2Service.h"
#include "media/resource/ResourceService.h"
#include "panel/preview/PreviewEditComponent.h"
#include "panel/preview/ScenePreviewComponent.h"
#include "panel/property/SettingComponent.h"
#include "panel/timeline/EditComponent.h"
#include "panel/tool/EffectColorSettingComponent.h"
#include "panel/tool/EffectTextSettingComponent.h"
#include "panel/tool/EffectTimeSettingComponent.h"
#include "panel/tool/ExplorerComponent.h"
#include "panel/tool/HistogramComponent.h"
#include "panel/tool/LayerSettingComponent.h"
#include "panel/tool/LogComponent.h"
#include "panel/tool/ObjectListComponent.h"
#include "panel/tool/SceneListComponent.h"
#include "panel/tool/StatusComponent.h"
#include "panel/tool/SystemInfoComponent.h"
#include "platform/os/Process.h"
#include "platform/os/Recovery.h"
#include "platform/os/Termination.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginService.h"
#include "plugin/InputService.h"
#include "plugin/ModuleService.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHandleList.h"
#include "project/EditService.h"
#include "project/undo/UndoService.h"
#include "render/RenderService.h"
#include "render/WaveformCache.h"
#include "script/ScriptModuleService.h"
#include "script/ScriptService.h"
#include "window/MouseCursor.h"
#include "window/Shortcut.h"
#include "window/WindowFooter.h"
#include "window/WindowService.h"

namespace App {

namespace {

// One row of the table, alive until released.
class Row {
public:
    Row(std::string name, StartupObserver* observer) : name_(std::move(name)), observer_(observer) {}
    virtual ~Row() = default;
    const std::string& name() const { return name_; }
    StartupObserver* observer() const { return observer_; }
    // Runs just before the row is released, while everything before it still lives.
    std::function<void()> beforeRelease;

private:
    std::string name_;
    StartupObserver* observer_;
};

template <class T>
class SingletonRow final : public Row {
public:
    using Row::Row;
    ~SingletonRow() override
    {
        if (!holder_) {
            return;  // its creation failed: nothing to release
        }
        holder_.reset();
        if (observer()) {
            observer()->released(name());
        }
    }
    void create() { holder_ = std::make_unique<System::Singleton<T>>(); }

private:
    std::unique_ptr<System::Singleton<T>> holder_;
};

// A row that owns a plain object rather than a singleton.
template <class T>
class ObjectRow final : public Row {
public:
    using Row::Row;
    ~ObjectRow() override
    {
        if (!object_) {
            return;
        }
        object_.reset();
        if (observer()) {
            observer()->released(name());
        }
    }
    std::unique_ptr<T> object_;
};

// A row that only does something at start-up.
class StepRow final : public Row {
public:
    using Row::Row;
    ~StepRow() override
    {
        if (observer()) {
            observer()->released(name());
        }
    }
};

// The explorer windows destroy in list order between the log and histogram panels.
class ExplorerRow final : public Row {
public:
    using Row::Row;
    ~ExplorerRow() override
    {
        for (auto& explorer : explorers_) {
            const int index = explorer->getIndex();
            explorer.reset();
            if (observer()) {
                observer()->released("Component::ExplorerComponent(" + std::to_string(index) + ")");
            }
        }
    }
    std::vector<std::unique_ptr<Component::ExplorerComponent>> explorers_;
};

template <class T>
T& instance()
{
    return *System::Singleton<T>::getInstance();
}

// Style setting "Layout" / "ExplorerWindowNum": the number of explorer windows.
int explorerWindowCount()
{
    return instance<Setting::SettingService>().layout.getValue("ExplorerWindowNum").toInt(1);
}

// The first lines of every run's log, once the logger exists.
void logStartLines()
{
    const auto& settings = instance<Setting::SettingService>();
    System::Log::info("wWinMain", "Application Start: %s %s (%d)", System::Version::kProductName, System::Version::kText,
                      System::Version::kBuild);
    System::Log::infoW("wWinMain", L"CPU: %s", settings.system.cpuName.c_str());
    System::Log::info("wWinMain", "Memory: %dMB", settings.system.memoryMB);
    if (!settings.system.keptStorePath.empty()) {
        // Said again now that the log exists: the settings service reported it before.
        System::Log::warnW("wWinMain", L"user settings file not readable; it is kept unchanged. file=%s",
                           settings.system.keptStorePath.c_str());
    }
}

}  // namespace

// The rows in creation order; destroying it releases them in reverse, also while unwinding.
class Application::Rows {
public:
    explicit Rows(StartupObserver* observer) : observer_(observer) {}
    ~Rows() { releaseAll(); }

    template <class T>
    void add(const std::string& name)
    {
        notifyCreating(name);
        auto row = std::make_unique<SingletonRow<T>>(name, observer_);
        row->create();
        rows_.push_back(std::move(row));
    }

    template <class T, class... Args>
    T& addObject(const std::string& name, Args&&... args)
    {
        notifyCreating(name);
        auto row = std::make_unique<ObjectRow<T>>(name, observer_);
        row->object_ = std::make_unique<T>(std::forward<Args>(args)...);
        T& object = *row->object_;
        rows_.push_back(std::move(row));
        return object;
    }

    void addStep(const std::string& name, const std::function<void()>& step)
    {
        notifyCreating(name);
        step();
        rows_.push_back(std::make_unique<StepRow>(name, observer_));
    }

    void addExplorers(int count)
    {
        auto row = std::make_unique<ExplorerRow>("explorers", observer_);
        for (int i = 0; i < count; ++i) {
            const std::string name = "Component::ExplorerComponent(" + std::to_string(i) + ")";
            notifyCreating(name);
            row->explorers_.push_back(std::make_unique<Component::ExplorerComponent>(i));
        }
        rows_.push_back(std::move(row));
    }

    void atReleaseOfLast(std::function<void()> action) { rows_.back()->beforeRelease = std::move(action); }

    void releaseAll()
    {
        while (!rows_.empty()) {
            if (auto action = std::move(rows_.back()->beforeRelease)) {
                try {
                    action();
                } catch (const std::exception& e) {
                    System::Log::error("App::Application::Rows::releaseAll", "%s", e.what());
                }
            }
            rows_.pop_back();
        }
    }

private:
    void notifyCreating(const std::string& name)
    {
        if (observer_) {
            observer_->creating(name);
        }
    }

    StartupObserver* observer_;
    std::vector<std::unique_ptr<Row>> rows_;
};

Application::Application()
    : restartStarter_([](const std::filesystem::path& program, const std::vector<std::string>& args) {
          return Platform::Os::startDetached(program, args);
      })
{
}

Application::~Application() = default;

void Application::createRows(Rows& rows)
{
    rows.add<Setting::SettingService>("Setting::SettingService");
    rows.addStep("MainThreadPriority", [] { System::Process::setThreadPriority("MainThreadPriority"); });
    rows.add<System::Logger>("System::Logger");
    // Saved while the logger can still report a failure; every later row has
    // put its settings into the store by then.
    rows.atReleaseOfLast([] {
        if (auto* store = Setting::getUserSettingStore()) {
            instance<System::Logger>().section.save(*store);
        }
        instance<Setting::SettingService>().saveUserStore();
    });
    logStartLines();
    rows.add<Translate::TranslateService>("Translate::TranslateService");
    rows.add<Plugin::ModuleService>("Plugin::ModuleService");
    instance<Plugin::ModuleService>().loadTrustFile();
    rows.add<Media::ImageService>("Media::ImageService");
    rows.add<Media::Direct2DService>("Media::Direct2DService");
    rows.add<Media::Direct3DService>("Media::Direct3DService");
    rows.add<Media::XAudio2Service>("Media::XAudio2Service");
    rows.add<Resource::ResourceService>("Resource::ResourceService");
    rows.add<Event::EventService>("Event::EventService");
    rows.add<Window::ShortcutManager>("Window::Shortcut");
    rows.add<Window::MouseCursor>("Window::MouseCursor");
    fillMouseCursor(instance<Window::MouseCursor>());
    rows.add<Window::WindowService>("Window::WindowService");
    instance<Window::WindowService>().getFooter().setStatus(L"Initializing...", std::nullopt, 0.0);
    rows.add<Plugin::LogHandleList>("Plugin::LogHandleList");
    rows.add<Plugin::ConfigHandleList>("Plugin::ConfigHandleList");
    rows.add<Plugin::InputService>("Plugin::InputService");
    rows.add<Plugin::OutputService>("Plugin::OutputService");
    rows.add<Plugin::ScriptService>("Plugin::ScriptService");
    rows.add<Plugin::FilterPluginService>("Plugin::FilterPluginService");
    rows.add<Plugin::ScriptModuleService>("Plugin::ScriptModuleService");
    rows.add<Plugin::CommonPluginService>("Plugin::CommonPluginService");
    rows.add<Cache::CacheService>("Cache::CacheService");
    rows.add<Effect::EffectService>("Effect::EffectService");
    instance<Plugin::InputService>().updateExtTypeList();
    rows.add<Undo::UndoService>("Undo::UndoService");
    rows.add<Edit::EditService>("Edit::EditService");
    // A crash after this point has no project left to save.
    rows.atReleaseOfLast([this] { recoveryWatch_.reset(); });
    rows.add<Render::RenderService>("Render::RenderService");
    rows.add<Component::EditComponent>("Component::EditComponent");
    rows.add<Component::StatusComponent>("Component::StatusComponent");
    rows.add<Component::SettingComponent>("Component::SettingComponent");
    rows.add<Component::PreviewEditComponent>("Component::PreviewEditComponent");
    rows.add<Component::ScenePreviewComponent>("Component::ScenePreviewComponent");
    rows.add<Component::EffectColorSettingComponent>("Component::EffectColorSettingComponent");
    rows.add<Component::EffectTimeSettingComponent>("Component::EffectTimeSettingComponent");
    rows.add<Component::EffectTextSettingComponent>("Component::EffectTextSettingComponent");
    rows.add<Component::LayerSettingComponent>("Component::LayerSettingComponent");
    rows.add<Component::SceneListComponent>("Component::SceneListComponent");
    rows.add<Component::ObjectListComponent>("Component::ObjectListComponent");
    rows.add<Component::HistogramComponent>("Component::HistogramComponent");
    rows.addExplorers(explorerWindowCount());
    rows.add<Component::LogComponent>("Component::LogComponent");
    rows.add<Component::SystemInfoComponent>("Component::SystemInfoComponent");
    rows.addObject<Menu::MainMenu>("Menu::MainMenu");
}

void Application::showStartupNotices()
{
    // Said once the main window is up: the program runs, but the user's work
    // of the session would otherwise be lost without a word.
    std::wstring text;
    const std::wstring& folder = System::FileName::unwritableDataFolder();
    if (!folder.empty()) {
        text += L"The data folder cannot be written; settings will not be saved.\n" + folder;
    }
    const std::wstring& kept = instance<Setting::SettingService>().system.keptStorePath;
    if (!kept.empty()) {
        text += (text.empty() ? L"" : L"\n\n") +
                (L"The user settings file could not be read; it is kept unchanged.\n" + kept);
    }
    if (text.empty()) {
        return;
    }
    Platform::Ui::postTask([text] {
        Platform::Ui::MessageBoxRequest request;
        request.text = text;
        request.caption = System::toWideAnsi(Dialog::kApplicationCaption);
        request.icon = Platform::Ui::MessageBoxIcon::Warning;
        request.owner = instance<Window::WindowService>().getMainWindow();
        Platform::Ui::showMessageBox(request);
    });
}

void Application::watchMainWindowClose()
{
    // The window closes only when the user's unsaved work allows it.
    if (auto* window = instance<Window::WindowService>().getMainWindow()) {
        window->setCloseHandler([] {
            auto* edit = System::Singleton<Edit::EditService>::getInstance();
            if (edit == nullptr || edit->confirmSave()) {
                Platform::Ui::quitEventLoop();
            }
        });
    }
}

void Application::startRecoveryWatch()
{
    // Waits as long as the system's recovery ping interval would.
    constexpr int kRecoveryWaitMs = 5000;
    // An edit that does not end in time leaves the other half of the wait to
    // copying the automatic backup.
    constexpr int kRecoveryReadWaitMs = kRecoveryWaitMs / 2;
    recoveryWatch_ = std::make_unique<Platform::Os::RecoveryWatch>(
        [](int faulting) {
            if (auto* edit = System::Singleton<Edit::EditService>::getInstance()) {
                edit->applicationRecovery(static_cast<Edit::EditLock::Hold>(faulting), kRecoveryReadWaitMs);
            }
        },
        [] { return static_cast<int>(Edit::EditLock::threadHold()); }, kRecoveryWaitMs);
    if (const Platform::Os::HResult hr = recoveryWatch_->result(); hr != Platform::Os::kOk) {
        recoveryWatch_.reset();
        throw System::makeHResultException("Platform::Os::RecoveryWatch", "Edit::EditService::applicationBegin", hr);
    }
}

void Application::watchTermination()
{
    terminated_ = false;
    termination_.reset();
    termination_ = std::make_unique<Platform::Os::TerminationRequest>();
    if (const Platform::Os::HResult hr = termination_->result(); hr != Platform::Os::kOk) {
        System::Log::warn("App::Application::watchTermination", "TERM ends the process at once (HRESULT: 0x%08X)",
                          static_cast<unsigned>(hr));
        termination_.reset();
        return;
    }
    // A desktop's logout sends TERM; the loop ends there as on a window close, also while a
    // box or a play runs: boxes left open give their escape answer.
    instance<Window::WindowService>().addWaitHandle({termination_->descriptor(), true}, [this] {
        System::Log::info("App::Application::watchTermination", "terminate requested");
        terminated_ = true;
        Platform::Ui::quitEventLoop();
    });
}

void Application::endTerminatedSession()
{
    if (termination_) {
        instance<Window::WindowService>().removeWaitHandle({termination_->descriptor(), true});
    }
    // Nobody is there to answer whether to save: unsaved work goes where the next start
    // offers to restore it.
    const auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    if (terminated_ && !System::applicationExceptionOccurred && !System::applicationRestartRequested &&
        undo != nullptr && undo->isModified()) {
        instance<Edit::EditService>().applicationRecovery();
    }
}

void Application::shutdownWork()
{
    // A script still running stops at its next instruction count instead of holding the workers.
    Script::cancelRuns();
    // No waveform notice may arrive once the loop is over.
    if (auto* waveforms = instance<Cache::CacheService>().getWaveformCache()) {
        waveforms->setClosing(true);
        waveforms->stop();
    }
    instance<Event::EventService>().exitListeners.call();
    auto& render = instance<Render::RenderService>();
    render.stopPlayer();
    render.stopWorkers();
}

int Application::run()
{
    int status = 0;
    fillHooks();
    try {
        // The toolkit ends the process with exit() when its display connection breaks, also
        // during the start, while the workers run: the process then ends at once, without
        // destructors under them.
        std::optional<Platform::Os::ImmediateExitScope> exitAtOnce(std::in_place);
        Rows rows(observer_);
        createRows(rows);
        {
            // Again once the start has set up the libraries' own exit handlers.
            const Platform::Os::ImmediateExitScope exitAtOnceRunning;
            instance<Plugin::ModuleService>().saveTrustFile();
            instance<Window::WindowService>().updateLayout();
            instance<Window::WindowService>().getFooter().setStatus(L"", std::nullopt, 0.0);
            watchMainWindowClose();
            instance<Event::EventService>().startupListeners.call();
            watchTermination();
            startRecoveryWatch();
            showStartupNotices();

            if (loopEntry_) {
                loopEntry_();
            }
            try {
                instance<Window::WindowService>().processMessage();
            } catch (const std::exception& e) {
                System::handleLoopException(e);
                status = 1;
            }
            endTerminatedSession();
        }
        exitAtOnce.reset();
        shutdownWork();
        rows.releaseAll();
    } catch (const std::exception& e) {
        System::handleStartupFailure(e);
        status = 1;
    }
    termination_.reset();

    if (System::applicationRestartRequested) {
        restartStarter_(Platform::Os::executablePath(), {"-restart"});
    }
    return status;
}

}  // namespace App
