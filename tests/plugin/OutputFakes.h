/*
 * Stands in for everything around the output service, so that a whole output can run without a
 * window, a dialog or a real encoder. The harness fills the plugin hooks with lambdas that answer
 * from its fields and record what they were given. Render hooks lead to the source, whose frames
 * and samples can be computed from the frame number, and the fake writer builds jobs whose save
 * calls a function chosen by the test. Set the scene, the answers and the body first, then start
 * the output, then read the records.
 */
#pragma once

// Fakes for tests of the output service and its writers: a scene, a source of
// prepared frames and blocks, a writer whose job runs a given body, and the
// interface around the service.

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ScopedHooks.h"
#include "core/WorkerThread.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHooks.h"

namespace OutputFakes {

// The last frame is inclusive, so 30 frames give lastFrame 29. A frame lasts scale / rate seconds:
// 30 and 1 mean 30 frames per second, 30000 and 1001 about 29.97.
inline Plugin::OutputSceneSettings makeScene(std::int32_t frames, std::int32_t width = 64, std::int32_t height = 48,
                                             std::int32_t rate = 30, std::int32_t scale = 1,
                                             std::int32_t audioRate = 48000)
{
    Plugin::OutputSceneSettings scene;
    scene.lastFrame = frames - 1;
    scene.width = width;
    scene.height = height;
    scene.rate = rate;
    scene.scale = scale;
    scene.audioRate = audioRate;
    return scene;
}

// Frames filled with their frame number in every byte (modulo 256) unless a
// frame is listed as failing; audio blocks of the scene's per-frame sample
// counts whose left sample is the block's first audio sample index (16-bit:
// modulo 32768) and right sample its negation.
class FakeOutputSource : public Plugin::OutputSource {
public:
    explicit FakeOutputSource(const Plugin::OutputSceneSettings& scene) : scene_(scene) {}

    std::shared_ptr<Media::ImageBuffer> renderFrame(std::int32_t, std::int32_t frame, std::int32_t width,
                                                    std::int32_t height, std::uint32_t format, bool) override
    {
        // The call is recorded before anything can fail, so failing frames are counted as well. A
        // listed failure also wins over makeFrame.
        record(frame, videoCalls);
        if (failingFrames.count(frame)) {
            return nullptr;
        }
        if (makeFrame) {
            return makeFrame(frame, width, height, format);
        }
        auto image = Media::ImageBuffer::makeShared(format, width, height, 0);
        // Fills the whole pixel buffer, including any padding of the rows. Frame 300 gives the
        // byte 44, so frames 256 apart look the same.
        std::memset(image->pixels.data, frame & 0xFF, image->pixels.size);
        return image;
    }

    std::shared_ptr<Media::RawAudioBuffer> renderAudio(std::int32_t, std::int32_t frame,
                                                       std::uint32_t formatTag) override
    {
        record(frame, audioCalls);
        if (failingAudio.count(frame)) {
            return nullptr;
        }
        const std::int64_t first = sampleOf(frame);
        // The length is the difference of two rounded positions, so blocks join without gap or
        // overlap. At 48000 Hz and 30000/1001 frames per second, the first three positions are 0,
        // 1602 and 3203, which makes blocks of 1602 and 1601 samples.
        const auto count = static_cast<std::uint32_t>(sampleOf(frame + 1) - first);
        auto block = std::make_shared<Media::RawAudioBuffer>();
        // Tag 3 is float in the wave format numbering and 1 is integer PCM; any tag other than 3
        // gets 16-bit samples. The block align covers both channels, so 8 or 4 bytes.
        const bool isFloat = formatTag == 3;
        block->formatTag = isFloat ? 3 : 1;
        block->bitsPerSample = isFloat ? 32 : 16;
        block->blockAlign = isFloat ? 8 : 4;
        block->channels = 2;
        block->sampleCount = count;
        // The size in bytes is rounded up to a multiple of 32: 1601 samples of 4 bytes are 6404
        // bytes, and 6432 are allocated. Readers must go by sampleCount and not by the buffer
        // size.
        block->data.allocMemory((count * block->blockAlign + 31) / 32 * 32);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::int64_t value = first + i;
            if (isFloat) {
                block->data.as<float>()[i * 2] = static_cast<float>(value);
                block->data.as<float>()[i * 2 + 1] = -static_cast<float>(value);
            } else {
                // The remainder keeps both the value and its negation within 16 bits: sample 40000
                // is stored as 7232 on the left and -7232 on the right.
                block->data.as<std::int16_t>()[i * 2] = static_cast<std::int16_t>(value % 32768);
                block->data.as<std::int16_t>()[i * 2 + 1] = static_cast<std::int16_t>(-(value % 32768));
            }
        }
        return block;
    }

    // The scene's first audio sample of a frame, rounded half away from zero.
    std::int64_t sampleOf(std::int64_t frame) const
    {
        const std::int64_t num = std::int64_t(scene_.audioRate) * frame * scene_.scale;
        // Adding half of the divisor before an integer division rounds without floating point. For
        // 1601.6 samples the doubled sum is 96126000 / 60000, which gives 1602.
        return (num * 2 + scene_.rate) / (std::int64_t(scene_.rate) * 2);
    }

    // When set, this makes the frames in place of the plain fill, and a null result is passed on
    // like a failure. It is read without the lock, as are the two failing sets, so set them before
    // the output starts.
    std::function<std::shared_ptr<Media::ImageBuffer>(std::int32_t frame, std::int32_t width, std::int32_t height,
                                                      std::uint32_t format)>
        makeFrame;
    std::set<std::int32_t> failingFrames;
    std::set<std::int32_t> failingAudio;
    // Guards the two call records. A multiset keeps repeats, so a frame rendered twice shows up
    // with a count of 2.
    std::mutex mutex;
    std::multiset<std::int32_t> videoCalls;
    std::multiset<std::int32_t> audioCalls;

private:
    void record(std::int32_t frame, std::multiset<std::int32_t>& calls)
    {
        std::lock_guard lock(mutex);
        calls.insert(frame);
    }

    Plugin::OutputSceneSettings scene_;
};

// A job whose save runs the writer's body.
class FakeOutputFile : public Plugin::OutputFile {
public:
    using Body = std::function<bool(FakeOutputFile& job)>;

    FakeOutputFile(Plugin::OutputPlugin& plugin, const Plugin::OutputJobSetup& setup, Body body)
        : OutputFile(plugin, setup), body_(std::move(body))
    {
    }
    // The body receives the job itself and its result becomes the result of the save. Without a
    // body the save succeeds at once.
    bool save() override { return body_ ? body_(*this) : true; }

private:
    Body body_;
};

// A writer that takes the path its fake dialog chose and builds FakeOutputFile jobs.
class FakeOutputPlugin : public Plugin::OutputPlugin {
public:
    explicit FakeOutputPlugin(const wchar_t* name = L"Fake", std::uint32_t writerFlags = WritesVideo | WritesAudio,
                              const wchar_t* filter = L"Fake (*.fak)\0*.fak\0\0")
        : OutputPlugin(name, std::wstring(filter, filter + filterLength(filter)), L"fake writer", writerFlags)
    {
    }

    std::shared_ptr<Plugin::OutputFile> createOutputFile(Plugin::OutputJobSetup setup) override
    {
        // Counted before the dialog, so a cancelled choice raises creations too but leaves lastJob
        // as it was.
        ++creations;
        if (!selectOutputPath(setup)) {
            return nullptr;
        }
        // The job gets a copy of body, so assigning a new body to the writer later affects only
        // jobs created after that.
        auto job = std::make_shared<FakeOutputFile>(*this, setup, body);
        lastJob = job;
        return job;
    }

    // A filter's length up to and including its final empty string.
    static std::size_t filterLength(const wchar_t* filter)
    {
        // Steps over one string and its NUL at a time until an empty string is reached. The
        // default filter gives 13 + 6 = 19, and the terminator of the copied string then stands
        // for the closing empty one. A filter without that empty string would be read past its
        // end.
        const wchar_t* p = filter;
        while (*p) {
            p += std::wcslen(p) + 1;
        }
        return static_cast<std::size_t>(p - filter);
    }

    FakeOutputFile::Body body;
    int creations = 0;
    // Held weakly so that the fake does not keep a finished job alive; a test can see from it
    // whether the job has been released.
    std::weak_ptr<FakeOutputFile> lastJob;
};

// The interface around the service, recorded.
class OutputHarness {
public:
    // The lambdas hold this, so the harness has to stay where it is while the hooks can be called.
    // Most of them read their fields at call time, which lets a test change an answer after
    // construction.
    OutputHarness() : hooks_(Plugin::pluginHooks())
    {
        auto& h = *hooks_;
        h.getOutputScene = [this]() -> std::optional<Plugin::OutputSceneSettings> { return scene; };
        h.setLastOutputPath = [this](const std::wstring& path) { lastOutputPath = path; };
        h.selectSaveFile = [this](std::wstring& path, const std::wstring& title, const std::wstring&,
                                  Plugin::OutputPlugin&, bool) {
            // The proposal is recorded before the answer is given, so it can be checked for a
            // cancelled dialog too. An empty chosenPath plays the cancel and leaves the path
            // untouched.
            ++dialogs;
            proposed = path;
            dialogTitle = title;
            if (chosenPath.empty()) {
                return false;
            }
            path = chosenPath;
            return true;
        };
        h.setOutputState = [this](bool running, std::function<void(int)> hook) {
            states.push_back(running);
            abortHook = std::move(hook);
        };
        h.setFooterStatus = [this](const std::wstring& text, const std::optional<std::wstring>& extra,
                                   double progress) {
            std::lock_guard lock(mutex);
            // An entry reads text|extra|progress, with "-" for a missing extra and six decimals
            // for the number, as in "text|-|0.500000".
            footer.push_back(text + L"|" + extra.value_or(L"-") + L"|" + std::to_wstring(progress));
        };
        // No timer runs here: the callback is only kept, and a test calls timerCallback itself to
        // play a tick. It is null again after removal, so check it before calling.
        h.addWaitHandle = [this](Sync::WaitHandle, std::function<void()> callback) { timerCallback = callback; };
        h.removeWaitHandle = [this](Sync::WaitHandle) { timerCallback = nullptr; };
        h.confirm = [this](const std::wstring& text, const std::wstring& caption) {
            questions.push_back(text + L"|" + caption);
            return answer;
        };
        h.showError = [this](const std::wstring& text) { errors.push_back(text); };
        h.postException = [this](const std::string& text) {
            std::lock_guard lock(mutex);
            exceptions.push_back(text);
        };
        h.postOutputFileEnd = [this] { ends.fetch_add(1); };
        h.notifyFileOutputComplete = [this] { ++balloons; };
        h.getOutputCompleteSoundFile = [this] { return soundFile; };
        h.playSoundFile = [this](const std::wstring& path) {
            // Recorded before the throw, so a sound that fails to play is listed as well.
            sounds.push_back(path);
            if (soundFails) {
                throw std::runtime_error("audio::playSoundFile");
            }
        };
        scene = OutputFakes::makeScene(30);
        scene.projectPath = L"/p/a.vnp2";
        // The source copies the scene now. A test that changes the rate, scale or audio rate in
        // scene later must also make a new source, or the block lengths will follow the old
        // values.
        source = std::make_shared<OutputFakes::FakeOutputSource>(scene);
        // Goes through the source pointer on each call, so a replaced source is picked up.
        h.renderFrame = [this](std::int32_t sceneIndex, std::int32_t frame, std::int32_t width, std::int32_t height,
                               std::uint32_t format, bool straightAlpha) {
            return source->renderFrame(sceneIndex, frame, width, height, format, straightAlpha);
        };
        h.renderAudio = [this](std::int32_t sceneIndex, std::int32_t frame, std::uint32_t formatTag) {
            return source->renderAudio(sceneIndex, frame, formatTag);
        };
    }

    // Starts writer 0 and returns once its save has ended and command 12 was posted.
    void runToEnd(Plugin::OutputService& service)
    {
        service.outputFile(0);
        // The end is only counted in ends by the hook; nothing here hands it back to the service,
        // so a test that needs the closing steps has to trigger them itself.
        service.getWorker().waitIdle();
    }

    Plugin::OutputSceneSettings scene;
    std::shared_ptr<OutputFakes::FakeOutputSource> source;
    std::wstring chosenPath = L"/out/movie.fak";
    bool answer = false;
    std::wstring soundFile;
    bool soundFails = false;

    // Taken by the footer and exception hooks only. The other records have no lock, apart from
    // ends, which is atomic.
    std::mutex mutex;
    int dialogs = 0;
    std::wstring proposed;
    std::wstring dialogTitle;
    std::wstring lastOutputPath;
    std::vector<bool> states;
    std::function<void(int)> abortHook;
    std::vector<std::wstring> footer;
    std::function<void()> timerCallback;
    std::vector<std::wstring> questions;
    std::vector<std::wstring> errors;
    std::vector<std::string> exceptions;
    std::atomic<int> ends{0};
    int balloons = 0;
    std::vector<std::wstring> sounds;

private:
    // Declared last and so destroyed first, while the fields that the lambdas write to still
    // exist.
    System::ScopedHooks<Plugin::PluginHooks> hooks_;
};

}  // namespace OutputFakes
