#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/AudioBuffer.h"

namespace Media {
class ImageBuffer;
}

namespace Plugin {

class OutputPlugin;
class OutputReadAhead;

// What a job reads of the current scene, copied when the output starts.
struct OutputSceneSettings {
    std::int32_t sceneIndex = 0;
    std::int32_t lastFrame = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Zero: the scene size.
    std::int32_t outputWidth = 0;
    std::int32_t outputHeight = 0;
    std::int32_t rate = 30;
    std::int32_t scale = 1;
    std::int32_t audioRate = 48000;
    bool audioOutput = true;
    std::int32_t cursorFrame = 0;
    // Both -1 when nothing is selected.
    std::int32_t selectionStart = -1;
    std::int32_t selectionEnd = -1;
    // The scene's last output path and the project file, for the proposed name.
    std::wstring lastOutputPath;
    std::wstring projectPath;
};

// Where a job's frames and audio blocks come from: the render service in the
// program, prepared buffers in tests. Calls block until the result is there and
// may give nothing.
class OutputSource {
public:
    virtual ~OutputSource();
    // The frame at width x height in the format.
    virtual std::shared_ptr<Media::ImageBuffer> renderFrame(std::int32_t sceneIndex, std::int32_t frame,
                                                            std::int32_t width, std::int32_t height,
                                                            std::uint32_t format, bool straightAlpha) = 0;
    // One frame's block, interleaved in the format tag (1 PCM 16-bit, 3 float) as stereo.
    virtual std::shared_ptr<Media::RawAudioBuffer> renderAudio(std::int32_t sceneIndex, std::int32_t frame,
                                                               std::uint32_t formatTag) = 0;
};

// Everything a job is built from besides its writer.
struct OutputJobSetup {
    std::wstring path;
    OutputSceneSettings scene;
    std::shared_ptr<OutputSource> source;
    // The service's read-ahead caches; without them frames come straight from the source.
    OutputReadAhead* readAhead = nullptr;
};

// The process-wide audio exchange buffer of the writers and plug-in callbacks.
struct OutputAudioExchange {
    std::mutex mutex;
    Media::RawAudioBuffer buffer;
};
OutputAudioExchange& outputAudioExchange();

// One file output. Writers derive their job from it and write in `save`, which
// runs on "OutputFileWorker"; they test `isAborted` and update `progress`
// before each frame.
class OutputFile {
public:
    struct Progress {
        std::atomic<std::uint32_t> done{0};
        std::atomic<std::uint32_t> total{0};
        // Milliseconds of the tick count when the output started.
        std::int64_t startTime = 0;
    };

    OutputFile(OutputPlugin& plugin, const OutputJobSetup& setup);
    // Closes whatever the writer left open.
    virtual ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Raises on failure; false is a failure that was already reported.
    virtual bool save() = 0;

    // Scene frame `frame` (clamped to the scene) at the output size in a DXGI
    // format: 87 BGRA, 88 RGB, 107 YUY2, 11 and 10 the 64-bit RGBA pair, 13 ZR48.
    // Empty when the frame could not be rendered.
    std::shared_ptr<Media::ImageBuffer> getVideoFrame(std::int32_t frame, std::uint32_t format, bool straightAlpha);
    // The frame's audio block in the format tag (1 PCM 16-bit stereo, 3 float stereo); empty on failure.
    std::shared_ptr<Media::RawAudioBuffer> getAudioBlock(std::int32_t frame, std::uint32_t formatTag);
    // Fills the audio exchange buffer with up to `count` samples from audio
    // sample `first`; fewer at the end of the scene. Returns the buffer, whose
    // sample count is what was filled.
    Media::RawAudioBuffer& readAudioSamples(std::int64_t first, std::int64_t count, std::uint32_t formatTag);
    // Read-ahead frame counts; 0 and 1 both mean 1.
    void setVideoBufferSize(std::int32_t count);
    void setAudioBufferSize(std::int32_t count);
    std::int32_t getVideoBufferSize() const { return videoReadAhead_; }
    // For writers that take frames in order: the frame after the one asked for renders while
    // this one is converted and written, and at most that many frames wait in the cache.
    void usePipelinedReadAhead() { setVideoBufferSize(pipelinedReadAhead()); }
    // Two frames: the one written and the one rendering.
    static std::int32_t pipelinedReadAhead();
    // Test only: 1 writes one frame after the other; 0 restores the default.
    static void setPipelinedReadAheadForTesting(std::int32_t frames);
    std::int32_t getAudioBufferSize() const { return audioReadAhead_; }

    bool isAborted() const { return abort_.load(std::memory_order_relaxed); }
    void setAbort() { abort_.store(true, std::memory_order_relaxed); }
    bool hasAudio() const { return audioCount > 0; }
    // The first audio sample of a scene frame, rounded half away from zero.
    std::int64_t getAudioSampleOfFrame(std::int64_t frame) const;

    OutputPlugin& getPlugin() const { return plugin_; }

    // The service's record of how `save` ended; read once the worker is idle.
    void recordOutcome(bool saved, std::string failure);
    // True when `save` returned true without raising.
    bool succeeded() const { return saved_ && failure_.empty(); }
    bool raised() const { return !failure_.empty(); }
    const std::string& getFailure() const { return failure_; }

    std::wstring path;
    std::int32_t startFrame = 0;
    // Never below 0.
    std::int32_t frameCount = 0;
    std::int32_t lastFrame = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rate = 0;
    std::int32_t scale = 1;
    std::int64_t audioStart = 0;
    std::int64_t audioCount = 0;
    std::int32_t audioRate = 0;
    // 0 for writers of the cursor frame only: no balloon or sound at the end.
    bool notify = true;
    Progress progress;

private:
    // The last frame to load when `frame` is asked for.
    std::int32_t readAheadEnd(std::int32_t frame, std::int32_t readAhead) const;

    OutputPlugin& plugin_;
    std::int32_t sceneIndex_ = 0;
    std::shared_ptr<OutputSource> source_;
    OutputReadAhead* readAhead_ = nullptr;
    std::atomic<bool> abort_{false};
    std::int32_t videoReadAhead_ = 1;
    std::int32_t audioReadAhead_ = 1;
    bool saved_ = false;
    std::string failure_;
};

}  // namespace Plugin
