/*
 * Runs one file output at a time on a worker thread while the interface thread keeps the footer
 * and the abort question going. outputFile lets the chosen writer make a job, posts the job's
 * save() to the worker and attaches a timer that redraws the progress. When save() returns or
 * raises an error, the worker records the outcome and posts the end; outputFileEnd then drains the
 * renders, clears the read-ahead caches and reports the result. Until that has run, job_ stays set
 * and a further outputFile call is ignored.
 */
#include "plugin/OutputService.h"

#include <chrono>
#include <exception>

#include "core/CacheService.h"
#include "core/Exception.h"
#include "core/FileError.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "core/WorkerThread.h"
#include "media/ImageBuffer.h"
#include "plugin/ExternalOutputPlugin.h"
#include "plugin/ModuleInfoRows.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHooks.h"
#include "plugin/PluginLibrary.h"
#include "plugin/PluginRegistration.h"
#include "render/ImageCache.h"
#include "render/PreLoadCache.h"

namespace Plugin {

namespace {

// Steady clock, so a change of the system time cannot bend the elapsed time. Only differences
// between two readings mean anything.
std::int64_t tickMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::wstring translated(const wchar_t* text)
{
    return Translate::TranslateService::translateMessage(text);
}

// Null when no cache service exists, so callers test the result before each use.
Cache::ImageCache* imageCache()
{
    auto* caches = System::Singleton<Cache::CacheService>::getInstance();
    return caches != nullptr ? caches->getImageCache() : nullptr;
}

// Frames and blocks from the render service, through the application's hooks.
class HookOutputSource final : public OutputSource {
public:
    std::shared_ptr<Media::ImageBuffer> renderFrame(std::int32_t sceneIndex, std::int32_t frame, std::int32_t width,
                                                    std::int32_t height, std::uint32_t format,
                                                    bool straightAlpha) override
    {
        // An unset hook counts as a render that delivered nothing: the result is empty, not an
        // error.
        const auto& render = pluginHooks().renderFrame;
        auto image = render ? render(sceneIndex, frame, width, height, format, straightAlpha) : nullptr;
        // The frame is done: the decoded frames it passed by need not stay.
        if (auto* cache = imageCache()) {
            cache->passOutputFrame();
        }
        return image;
    }
    std::shared_ptr<Media::RawAudioBuffer> renderAudio(std::int32_t sceneIndex, std::int32_t frame,
                                                       std::uint32_t formatTag) override
    {
        const auto& render = pluginHooks().renderAudio;
        return render ? render(sceneIndex, frame, formatTag) : nullptr;
    }
};

// Joins a store keyed by frame to a loader thread of its own. The store hands its load tasks to
// that thread, and each task puts its result back into the store.
template <class V>
class ReadAheadCache {
public:
    ReadAheadCache()
        : loader_(std::make_unique<Worker::WorkerThread>("PreLoadCache")),
          store_([this](std::function<void()> task) { loader_->addTask(0, std::move(task)); })
    {
        // One entry until setLimit is called.
        store_.setLimit(1);
    }
    ~ReadAheadCache()
    {
        // The loader stops first because its tasks write into store_. The members are destroyed
        // only after this body, so no task is left to touch a dead store.
        loader_->stop();
        store_.stop();
    }

    using Load = std::function<std::shared_ptr<V>()>;

    // Turns a plain load function into a store task. A load that returns null stores nothing. The
    // task holds a bare this, which the stop order in the destructor allows for.
    typename System::PreLoadStore<std::int32_t, V>::Loader wrap(std::int32_t key, Load load)
    {
        return [this, key, load = std::move(load)] {
            // Every entry weighs one: the limit counts frames.
            if (auto value = load()) {
                store_.store(key, std::move(value), 1);
            }
        };
    }
    void preLoad(std::int32_t key, Load load) { store_.preLoad(key, wrap(key, std::move(load))); }
    std::shared_ptr<V> get(std::int32_t key, Load load) { return store_.get(key, wrap(key, std::move(load))); }
    // Zero and negative limits become 1. Without the clamp, -1 would turn into a huge unsigned
    // limit.
    void setLimit(std::int32_t frames) { store_.setLimit(static_cast<std::uint64_t>(std::max(frames, 1))); }
    void waitIdle() { loader_->waitIdle(); }
    void clear() { store_.clear(); }
    std::size_t count() { return store_.getCount(); }

private:
    std::unique_ptr<Worker::WorkerThread> loader_;
    System::PreLoadStore<std::int32_t, V> store_;
};

}  // namespace

// Video and audio are kept apart, so the same frame number can be a key in both and a slow video
// load does not hold up the audio loader.
class OutputReadAhead::Impl {
public:
    ReadAheadCache<Media::ImageBuffer> video;
    ReadAheadCache<Media::RawAudioBuffer> audio;
};

OutputReadAhead::OutputReadAhead() : impl_(std::make_unique<Impl>()) {}
// Defined here and not in the header because unique_ptr needs the complete Impl to delete it.
OutputReadAhead::~OutputReadAhead() = default;

void OutputReadAhead::preLoadVideo(std::int32_t frame, std::function<std::shared_ptr<Media::ImageBuffer>()> load)
{
    impl_->video.preLoad(frame, std::move(load));
}

void OutputReadAhead::preLoadAudio(std::int32_t frame, std::function<std::shared_ptr<Media::RawAudioBuffer>()> load)
{
    impl_->audio.preLoad(frame, std::move(load));
}

std::shared_ptr<Media::ImageBuffer> OutputReadAhead::getVideo(
    std::int32_t frame, std::function<std::shared_ptr<Media::ImageBuffer>()> load)
{
    return impl_->video.get(frame, std::move(load));
}

std::shared_ptr<Media::RawAudioBuffer> OutputReadAhead::getAudio(
    std::int32_t frame, std::function<std::shared_ptr<Media::RawAudioBuffer>()> load)
{
    return impl_->audio.get(frame, std::move(load));
}

void OutputReadAhead::setVideoLimit(std::int32_t frames) { impl_->video.setLimit(frames); }
void OutputReadAhead::setAudioLimit(std::int32_t frames) { impl_->audio.setLimit(frames); }
void OutputReadAhead::waitVideoIdle() { impl_->video.waitIdle(); }
void OutputReadAhead::waitAudioIdle() { impl_->audio.waitIdle(); }
void OutputReadAhead::clearVideo() { impl_->video.clear(); }
void OutputReadAhead::clearAudio() { impl_->audio.clear(); }
std::size_t OutputReadAhead::getVideoCount() { return impl_->video.count(); }
std::size_t OutputReadAhead::getAudioCount() { return impl_->audio.count(); }

OutputService::OutputService() : OutputService(true) {}

OutputService::OutputService(bool registerBuiltins)
    : readAhead_(std::make_unique<OutputReadAhead>()), source_(std::make_shared<HookOutputSource>()),
      clearTimer_([this] { timer_.clear(); }), worker_(std::make_unique<Worker::WorkerThread>("OutputFileWorker"))
{
    // The built-in writers go first. outputFile takes a position in plugins_, so the order of
    // registration decides which index means which writer.
    if (registerBuiltins) {
        registerBuiltinOutputPlugins(*this);
        scanTrustedPluginFiles(System::FileName::expandedPath(L"%Plugin%"), L"*.vno2",
                               System::Singleton<ModuleService>::getInstance(), "Plugin::OutputService::OutputService",
                               [this](const std::wstring& path) { registerPlugin(path); });
    }
}

std::shared_ptr<OutputPlugin> OutputService::registerPlugin(const std::wstring& modulePath)
{
    // Module and table writers are both made as ExternalOutputPlugin, the type by which
    // getModuleInfoList picks its rows.
    return registerPlugin("class Plugin::ExternalOutputPlugin",
                          [&modulePath] { return std::make_shared<ExternalOutputPlugin>(modulePath); });
}

std::shared_ptr<OutputPlugin> OutputService::registerPlugin(const OUTPUT_PLUGIN_TABLE* table)
{
    return registerPlugin("class Plugin::ExternalOutputPlugin",
                          [table] { return std::make_shared<ExternalOutputPlugin>(table); });
}

OutputService::~OutputService()
{
    // Exit while an output runs: the writer stops at its next frame and the job
    // closes its file in its destructor.
    if (job_) {
        // The abort flag is set before the worker is stopped, so that a running save() can see it.
        // The worker's task holds its own reference to the job, so job_.reset() alone need not
        // destroy it.
        job_->setAbort();
    }
    worker_->stop();
    job_.reset();
}

std::shared_ptr<OutputPlugin> OutputService::registerPlugin(const char* className,
                                                            const std::function<std::shared_ptr<OutputPlugin>()>& create)
{
    return registerMade(plugins_, registrationCount_, L"output", "Plugin::OutputService::registerPlugin", className,
                        create, pluginHooks().showError);
}

void OutputService::outputFile(std::int32_t index)
{
    // Checked before the running job, so a bad index raises even during an output.
    if (index < 0 || index >= static_cast<std::int32_t>(plugins_.size())) {
        throw System::makeException("Plugin::OutputService::outputFile", "not found output plugin.");
    }
    // job_ doubles as the busy mark: set further down, emptied by outputFileEnd.
    if (job_) {
        return;
    }
    auto& hooks = pluginHooks();
    // No hook or no scene ends the call silently; a scene with unusable values raises below.
    const auto scene = hooks.getOutputScene ? hooks.getOutputScene() : std::nullopt;
    if (!scene) {
        return;
    }
    // Refused before the dialog, as render tasks refuse such a scene.
    if (scene->width < 1 || scene->height < 1 || scene->rate < 1 || scene->scale < 1 || scene->audioRate < 1) {
        throw System::makeException("Plugin::OutputService::outputFile", "invalid scene settings.");
    }
    OutputJobSetup setup;
    setup.scene = *scene;
    setup.source = source_;
    // The job only borrows the read-ahead caches, which the service owns, while the source is
    // shared.
    setup.readAhead = readAhead_.get();
    // An empty job leaves nothing to undo, since no state of the service has changed up to here.
    auto job = plugins_[static_cast<std::size_t>(index)]->createOutputFile(std::move(setup));
    if (!job) {
        return;
    }
    if (hooks.setLastOutputPath) {
        hooks.setLastOutputPath(job->path);
    }
    System::Log::infoW("Plugin::OutputService::outputFile", L"export file start : %s", job->path.c_str());
    // Before the job runs: its frames name nested scenes as an output's from the first on.
    job_ = job;
    // Set before the task is posted, because the render threads read it through isRunning().
    running_ = true;
    // Paired with endOutput() in outputFileEnd.
    if (auto* cache = imageCache()) {
        cache->beginOutput();
    }
    // Runs on the worker thread. The lambda owns a reference to the job and does not touch the
    // service, whose job_ belongs to the interface thread.
    worker_->postTask([job] {
        bool saved = false;
        std::string failure;
        // An exception from save() becomes a recorded failure, so the end is still posted and the
        // service does not stay busy.
        try {
            saved = job->save();
        } catch (const std::exception& e) {
            // What the box shows: a file's path and reason, readable.
            failure = System::toNarrowAnsi(System::describeError(e));
        }
        // Recorded before the end is posted, because outputFileEnd reads the outcome from the job.
        job->recordOutcome(saved, failure);
        if (!failure.empty()) {
            if (const auto& post = pluginHooks().postException) {
                post(failure);
            }
        }
        if (const auto& post = pluginHooks().postOutputFileEnd) {
            post();
        }
    });
    // Needed before showProgress, which subtracts it from the current time.
    job_->progress.startTime = tickMilliseconds();
    setOutputState(true);
    showProgress();
    timer_.setInterval(500);
    // The first progress text is already drawn; from here the timer's handle triggers the redraws.
    if (hooks.addWaitHandle) {
        hooks.addWaitHandle(timer_.getHandle(), [this] { showProgress(); });
    }
}

void OutputService::outputFileEnd()
{
    if (!job_) {
        return;
    }
    auto& hooks = pluginHooks();
    // Waits from the consumer back to the producers: first the worker that asks for frames, then
    // the renders, then the loaders.
    worker_->waitIdle();
    if (hooks.waitRenderIdle) {
        hooks.waitRenderIdle();
    }
    // Each loader must be idle before its cache is cleared, or a late load would store a frame
    // after the clear. The keys are bare frame numbers, so the next output could then be given a
    // frame of this one.
    readAhead_->waitVideoIdle();
    readAhead_->clearVideo();
    readAhead_->waitAudioIdle();
    readAhead_->clearAudio();
    if (auto* cache = imageCache()) {
        cache->endOutput();
    }

    // A failed cancellation is raised only after the service is idle again, so
    // that a later output can still start.
    std::exception_ptr timerFailure;
    try {
        clearTimer_();
    } catch (...) {
        timerFailure = std::current_exception();
    }
    if (hooks.removeWaitHandle) {
        hooks.removeWaitHandle(timer_.getHandle());
    }
    if (hooks.setFooterStatus) {
        hooks.setFooterStatus(L"", std::nullopt, 0.0);
    }
    setOutputState(false);

    const char* place = "Plugin::OutputService::outputFileEnd";
    running_ = false;
    // job_ is emptied before any box opens or sound plays. Calls that arrive meanwhile, such as
    // showProgress or confirmAbort, find no job and return.
    const auto job = std::move(job_);
    job_.reset();
    // The abort is tested first, so a cancelled output is logged as cancelled and shows no error
    // box, whether or not it also failed.
    if (job->isAborted()) {
        System::Log::info(place, "export file cancel");
    } else if (!job->succeeded()) {
        System::Log::errorW(place, L"export file failed : %s", job->path.c_str());
        // The box is left out when raised() is true.
        if (!job->raised() && hooks.showError) {
            hooks.showError(System::formatString(L"failed to output file. [%s]", job->path.c_str()));
        }
    } else {
        if (job->notify) {
            if (hooks.notifyFileOutputComplete) {
                hooks.notifyFileOutputComplete();
            }
            const std::wstring sound = hooks.getOutputCompleteSoundFile ? hooks.getOutputCompleteSoundFile() : L"";
            if (!sound.empty() && hooks.playSoundFile) {
                try {
                    hooks.playSoundFile(sound);
                } catch (const std::exception&) {
                    // An unplayable sound does not spoil a finished output.
                }
            }
        }
        System::Log::info(place, "export file complete");
    }
    // Raised last, when the outcome has been logged and the service can take a new output.
    if (timerFailure) {
        std::rethrow_exception(timerFailure);
    }
}

void OutputService::setTimerClearForTesting(std::function<void()> clear)
{
    clearTimer_ = clear ? std::move(clear) : std::function<void()>([this] { timer_.clear(); });
}

void OutputService::setOutputState(bool running)
{
    // The hook hears of changes only; a repeated state is dropped.
    if (running == outputState_) {
        return;
    }
    outputState_ = running;
    if (const auto& set = pluginHooks().setOutputState) {
        if (running) {
            set(true, [this](int) { confirmAbort(); });
        } else {
            set(false, nullptr);
        }
    }
}

void OutputService::confirmAbort()
{
    // A job that is already aborting is not asked about again.
    if (!job_ || job_->isAborted()) {
        return;
    }
    const auto& confirm = pluginHooks().confirm;
    if (confirm && confirm(translated(L"ファイル出力を中断しますか？"), L"Quelmo Vantor2")) {
        // The job may have ended while the question was open.
        if (job_) {
            job_->setAbort();
        }
    }
}

std::wstring OutputService::makeProgressText(std::uint32_t done, std::uint32_t total, std::int64_t elapsed)
{
    const float ratio = total == 0 ? 0.0f : static_cast<float>(done) / static_cast<float>(total);
    // Both limits are inclusive. With done 30, total 120 and elapsed 20000, the share is 25.00%,
    // remaining is 90 * 20000 / 30000 = 60 seconds and speed is 30000 / 20000 = 1.50 fps.
    // Requiring 15 frames also keeps done from being a zero divisor.
    if (elapsed >= 15000 && done >= 15) {
        // The counts become double before the subtraction, so a done above total gives a negative
        // value and not an unsigned wrap.
        const double remaining = (double(total) - double(done)) * double(elapsed) / (double(done) * 1000.0);
        const double speed = double(done) * 1000.0 / double(elapsed);
        return System::formatString(L"%3.2f%% (%d/%d) | RemainingTime %s (%1.2ffps)", double(ratio) * 100.0,
                                    static_cast<int>(done), static_cast<int>(total),
                                    System::formatTime(remaining).c_str(), speed);
    }
    return System::formatString(L"%3.2f%% (%d/%d)", double(ratio) * 100.0, static_cast<int>(done),
                                static_cast<int>(total));
}

void OutputService::showProgress()
{
    if (!job_) {
        return;
    }
    // Relaxed loads are enough for a display: the two counters may be read a moment apart, and
    // nothing else depends on them.
    const std::uint32_t done = job_->progress.done.load(std::memory_order_relaxed);
    const std::uint32_t total = job_->progress.total.load(std::memory_order_relaxed);
    // A total of zero gives 0 and avoids the division. The hook takes this 0 to 1 share, while the
    // text shows it times 100.
    const float ratio = total == 0 ? 0.0f : static_cast<float>(done) / static_cast<float>(total);
    const std::wstring text = makeProgressText(done, total, tickMilliseconds() - job_->progress.startTime);
    if (const auto& set = pluginHooks().setFooterStatus) {
        set(translated(L"ファイル出力中"), text, ratio);
    }
}

std::vector<Effect::ModuleInfo> OutputService::getModuleInfoList() const
{
    return moduleInfoRows(plugins_, 7, [](const OutputPlugin& writer) {
        return dynamic_cast<const ExternalOutputPlugin*>(&writer) != nullptr;
    });
}

}  // namespace Plugin
