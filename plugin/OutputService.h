#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SyncTimer.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"

struct OUTPUT_PLUGIN_TABLE;

namespace Worker {
class WorkerThread;
}

namespace Effect {
struct ModuleInfo;
}

namespace Plugin {

// The two read-ahead caches of the file output, keyed by frame, each entry
// weighing one so that the limit counts frames; each has its own "PreLoadCache"
// loader.
class OutputReadAhead {
public:
    OutputReadAhead();
    ~OutputReadAhead();
    OutputReadAhead(const OutputReadAhead&) = delete;
    OutputReadAhead& operator=(const OutputReadAhead&) = delete;

    // Queues the load of a frame unless it is stored or pending.
    void preLoadVideo(std::int32_t frame, std::function<std::shared_ptr<Media::ImageBuffer>()> load);
    void preLoadAudio(std::int32_t frame, std::function<std::shared_ptr<Media::RawAudioBuffer>()> load);
    // Waits for the frame; empty when nothing was delivered.
    std::shared_ptr<Media::ImageBuffer> getVideo(std::int32_t frame,
                                                 std::function<std::shared_ptr<Media::ImageBuffer>()> load);
    std::shared_ptr<Media::RawAudioBuffer> getAudio(std::int32_t frame,
                                                    std::function<std::shared_ptr<Media::RawAudioBuffer>()> load);
    void setVideoLimit(std::int32_t frames);
    void setAudioLimit(std::int32_t frames);
    void waitVideoIdle();
    void waitAudioIdle();
    void clearVideo();
    void clearAudio();
    std::size_t getVideoCount();
    std::size_t getAudioCount();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Registers the built-in writers in their fixed order: AVI, PNG, JPEG, sequence.
void registerBuiltinOutputPlugins(class OutputService& service);

// The registry of file writers and the owner of the one file output that may
// run at a time. The output runs on "OutputFileWorker"; its end comes back to
// the interface thread as event command 12 (outputFileEnd).
class OutputService {
public:
    // Registers the built-in writers, then the trusted "*.vno2" modules of the
    // plug-in folder and of its sub-folders.
    OutputService();
    // Tests choose whether the built-in writers and modules are registered.
    explicit OutputService(bool registerBuiltins);
    ~OutputService();
    OutputService(const OutputService&) = delete;
    OutputService& operator=(const OutputService&) = delete;

    // Logs, appends and initialises the writer; a failure is shown in an error
    // box and gives an empty result.
    std::shared_ptr<OutputPlugin> registerPlugin(const char* className,
                                                 const std::function<std::shared_ptr<OutputPlugin>()>& create);
    // An output plug-in module, by its full path.
    std::shared_ptr<OutputPlugin> registerPlugin(const std::wstring& modulePath);
    // A table a general plug-in hands over; no module is loaded.
    std::shared_ptr<OutputPlugin> registerPlugin(const OUTPUT_PLUGIN_TABLE* table);

    // Starts an output through writer `index` on the interface thread; raises
    // "not found output plugin." for a bad index, ignores the call while a job runs.
    void outputFile(std::int32_t index);
    // Finishes the current job on the interface thread; nothing without a job.
    void outputFileEnd();
    // Asks whether to abort the running output; OK sets the job's abort flag.
    void confirmAbort();
    // The footer text of the current job.
    void showProgress();
    // "%3.2f%% (%d/%d)", with remaining time and speed after 15 s and 15 frames.
    static std::wstring makeProgressText(std::uint32_t done, std::uint32_t total, std::int64_t elapsedMilliseconds);

    const std::vector<std::shared_ptr<OutputPlugin>>& getPluginList() const { return plugins_; }
    // One row per writer of an output plug-in, as output plug-ins (type 7).
    std::vector<Effect::ModuleInfo> getModuleInfoList() const;
    std::size_t getPluginCount() const { return plugins_.size(); }
    const std::shared_ptr<OutputFile>& getCurrentJob() const { return job_; }
    // Any thread: the render threads name nested scenes by it.
    bool isRunning() const { return running_.load(); }
    OutputReadAhead& getReadAhead() { return *readAhead_; }
    Worker::WorkerThread& getWorker() { return *worker_; }

    // Tests make the timer's cancellation fail through this; empty puts the real one back.
    void setTimerClearForTesting(std::function<void()> clear);

private:
    void setOutputState(bool running);

    std::int32_t registrationCount_ = 0;
    std::vector<std::shared_ptr<OutputPlugin>> plugins_;
    std::unique_ptr<OutputReadAhead> readAhead_;
    std::shared_ptr<OutputSource> source_;
    std::shared_ptr<OutputFile> job_;
    // Set before the job's first frame is asked for, cleared once its renders are done.
    std::atomic<bool> running_{false};
    Sync::Timer timer_;
    std::function<void()> clearTimer_;
    // The menus greyed and the abort hook in place.
    bool outputState_ = false;
    // Declared last: stopped first.
    std::unique_ptr<Worker::WorkerThread> worker_;
};

}  // namespace Plugin
