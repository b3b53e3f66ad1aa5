/*
 * Runs an output plug-in's table against a host output job. Saving publishes the job in one global
 * pointer, describes it in an info structure with static callbacks and calls the plug-in, which
 * pulls frames and sound back through them. Frames pass through one process-wide exchange buffer
 * under a mutex. The video and buffer-size callbacks keep their first exception in the job, and
 * save rethrows it once the plug-in has returned; the audio callback reports no samples instead.
 */
#include "plugin/ExternalOutputPlugin.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <utility>

#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "media/TextDraw.h"
#include "plugin/PluginHandleList.h"
#include "plugin/PluginHooks.h"
#include "plugin/PluginLibrary.h"

namespace Plugin {

namespace {

// Only one output runs at a time; the callbacks act on its job.
std::atomic<ExternalOutputFile*> currentJob{nullptr};

// The internal format of a getVideo format; 0 for one outside the table.
std::uint32_t videoFormatOf(std::uint32_t format)
{
    // The result 0 is reserved for a refused format, and getVideo tests for it before it touches
    // the exchange.
    switch (format) {
    case 0: return 88;
    case Media::makeFourCc('Y', 'U', 'Y', '2'): return 107;
    case Media::makeFourCc('K', 'T', '6', '4'): return 11;
    case Media::makeFourCc('W', 'V', '6', '4'): return 10;
    case Media::makeFourCc('Z', 'R', '4', '8'): return 13;
    default: return 0;
    }
}

// Resets the exchange when there is no usable picture. The header is cleared with the buffer, so
// that it does not go on describing an earlier frame.
void* zeroedFrame(OutputFrameExchange& exchange)
{
    exchange.buffer.allocMemory(0);
    exchange.header = {};
    return exchange.buffer.data;
}

}  // namespace

OutputFrameExchange& outputFrameExchange()
{
    // Built on first use, which the language makes thread-safe, and shared by the whole process.
    // Callers take its mutex themselves.
    static OutputFrameExchange exchange;
    return exchange;
}

ExternalOutputPlugin::ExternalOutputPlugin(const std::wstring& path) : OutputPlugin(L"", L"", L"", 0)
{
    library_ = std::make_unique<PluginLibrary>(path, "GetOutputPluginTable",
                                               "Plugin::ExternalOutputPlugin::ExternalOutputPlugin",
                                               "Plugin::ExternalOutputPlugin::~ExternalOutputPlugin");
    initializeExternalOutputPlugin(
        library_->fetchTable<OUTPUT_PLUGIN_TABLE>("(OUTPUT_PLUGIN_TABLE * (*)())proc"), path);
}

ExternalOutputPlugin::ExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* table) : OutputPlugin(L"", L"", L"", 0)
{
    initializeExternalOutputPlugin(table, L"");
}

ExternalOutputPlugin::~ExternalOutputPlugin() = default;

void ExternalOutputPlugin::initializeExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* source,
                                                          const std::wstring& label)
{
    static constexpr const char* kPlace = "Plugin::ExternalOutputPlugin::initializeExternalOutputPlugin";
    if (source == nullptr) {
        throw System::makeException(kPlace, "output plugin table is null.");
    }
    copyModuleTable(table, source, name, fileFilter, information, kPlace, label);
    // A table without flags counts as one that writes both picture and sound. This has to come
    // before the flags below are derived, or such a plug-in would seem to write nothing.
    if (table.flag == 0) {
        table.flag = OUTPUT_PLUGIN_FLAG_VIDEO | OUTPUT_PLUGIN_FLAG_AUDIO;
    }
    flags = 0;
    if ((table.flag & OUTPUT_PLUGIN_FLAG_VIDEO) != 0) {
        flags |= WritesVideo;
    }
    if ((table.flag & OUTPUT_PLUGIN_FLAG_AUDIO) != 0) {
        flags |= WritesAudio;
    }
    if ((table.flag & OUTPUT_PLUGIN_FLAG_IMAGE) != 0) {
        flags |= CurrentFrameOnly;
    }
    if (table.func_config != nullptr) {
        flags |= HasSetting;
    }
}

std::shared_ptr<OutputFile> ExternalOutputPlugin::createOutputFile(OutputJobSetup setup)
{
    // The path is settled first; when that fails, no job is created and the caller gets null.
    if (!selectOutputPath(setup)) {
        return nullptr;
    }
    return std::make_shared<ExternalOutputFile>(*this, setup);
}

void ExternalOutputPlugin::showSetting()
{
    if (table.func_config == nullptr) {
        return;
    }
    const auto config = table.func_config;
    const auto& owner = pluginHooks().getOwnerWindowId;
    // Without a hook the dialog is given window 0.
    const std::uint64_t window = owner ? owner() : 0;
    void* instance = library_ ? library_->handle() : nullptr;
    System::guardedCall([config, window, instance] { return config(window, instance); }, "table.func_config",
                        "Plugin::ExternalOutputPlugin::showSetting", information.c_str());
}

std::wstring ExternalOutputPlugin::getSettingText()
{
    if (table.func_get_config_text == nullptr) {
        return std::wstring();
    }
    const auto text = table.func_get_config_text;
    // The text is converted inside the guard, because reading it touches memory that belongs to
    // the plug-in.
    return System::guardedCall([text] { return utf16ToWide(text()); }, "table.func_get_config_text",
                               "Plugin::ExternalOutputPlugin::getSettingText", information.c_str());
}

ExternalOutputFile::ExternalOutputFile(ExternalOutputPlugin& plugin, const OutputJobSetup& setup)
    : OutputFile(plugin, setup), writer_(plugin)
{
}

bool ExternalOutputFile::save()
{
    // Must precede func_output: the static callbacks receive no context argument and find the job
    // only through this pointer.
    currentJob.store(this);
    // Cleared so that a failure kept from an earlier run is not rethrown by this one.
    callbackFailure_ = nullptr;
    // These are starting sizes, which the plug-in can replace through setBufferSize. A single
    // frame keeps the size already in force.
    if (frameCount > 1) {
        setVideoBufferSize(4);
    }
    if (hasAudio()) {
        setAudioBufferSize(4);
    }
    // info.savePath points into this string, so it must live until func_output has returned.
    const std::u16string savePath = Media::toUtf16(path);
    OUTPUT_INFO info{};
    info.flag = hasAudio() ? OUTPUT_INFO_FLAG_VIDEO | OUTPUT_INFO_FLAG_AUDIO : OUTPUT_INFO_FLAG_VIDEO;
    info.width = width;
    info.height = height;
    info.rate = rate;
    info.scale = scale;
    info.frameCount = frameCount;
    info.audioRate = audioRate;
    info.audioChannels = 2;
    info.audioCount = static_cast<std::int32_t>(audioCount);
    info.savePath = savePath.c_str();
    info.getVideo = getVideo;
    info.getAudio = getAudio;
    info.isAborted = isAbortedCallback;
    info.setProgress = setProgress;
    info.setBufferSize = setBufferSize;
    const auto output = writer_.table.func_output;
    const bool saved = System::guardedCall([output, &info] { return output(&info); }, "table.func_output",
                                           "Plugin::ExternalOutputFile::save", writer_.information.c_str());
    // Tested before the result is returned, so a failed callback counts even when the plug-in
    // reports success. The exchange empties the member before the exception leaves.
    if (callbackFailure_) {
        std::rethrow_exception(std::exchange(callbackFailure_, nullptr));
    }
    return saved;
}

void* ExternalOutputFile::getVideo(std::int32_t frame, std::uint32_t format)
{
    static constexpr const char* kPlace = "Plugin::ExternalOutputFile::getVideo";
    ExternalOutputFile* job = currentJob.load();
    auto& exchange = outputFrameExchange();
    // The lock covers only this call. The returned pointer leads into the shared buffer, so its
    // picture lasts until the next getVideo.
    std::lock_guard lock(exchange.mutex);
    try {
        const std::uint32_t internal = videoFormatOf(format);
        if (internal == 0 || job == nullptr) {
            System::Log::error(kPlace, "invalid video format.");
            return zeroedFrame(exchange);
        }
        Media::ImageBuffer::getBitmapInfoHeader(exchange.header, internal, std::uint32_t(job->width),
                                                std::uint32_t(job->height));
        // Allocated before the picture is fetched, so the failure paths below already have a
        // buffer of the right size to blank.
        exchange.buffer.allocMemory(exchange.header.biSizeImage);
        // The plug-in counts from 0 and the job from startFrame: with startFrame 100, a request
        // for frame 5 fetches 105.
        const auto image = job->getVideoFrame(job->startFrame + frame, internal, true);
        if (!image || image->format != internal || image->width != std::uint32_t(job->width)
            || image->height != std::uint32_t(job->height)) {
            System::Log::error(kPlace, "getVideo() failed.");
            // A mismatched or absent picture becomes a zero-filled one of the expected size, since
            // the plug-in goes on to read that many bytes.
            std::memset(exchange.buffer.data, 0, exchange.buffer.size);
            return exchange.buffer.data;
        }
        image->convertTo(exchange.header, exchange.buffer.data);
        return exchange.buffer.data;
    } catch (...) {
        if (job != nullptr && !job->callbackFailure_) {
            job->callbackFailure_ = std::current_exception();
        }
        // The plug-in still reads a picture of the header's size.
        if (exchange.buffer.data != nullptr && exchange.buffer.size == exchange.header.biSizeImage) {
            std::memset(exchange.buffer.data, 0, exchange.buffer.size);
            return exchange.buffer.data;
        }
        // Reached when the exception came before the buffer had the size the header asks for.
        return zeroedFrame(exchange);
    }
}

void* ExternalOutputFile::getAudio(std::int32_t start, std::int32_t length, std::int32_t* obtained,
                                   std::uint32_t format)
{
    static constexpr const char* kPlace = "Plugin::ExternalOutputFile::getAudio";
    ExternalOutputFile* job = currentJob.load();
    std::int32_t count = 0;
    void* data = nullptr;
    try {
        if ((format != 1 && format != 3) || job == nullptr) {
            System::Log::error(kPlace, "invalid audio format.");
        } else {
            // Only what the output holds from the start is read; the rest is the end of the sound.
            const std::int64_t wanted = std::clamp<std::int64_t>(length, 0, std::max<std::int64_t>(job->audioCount - start, 0));
            // With audioCount 1000, start 900 and length 200, wanted is 100 and reading begins at
            // audioStart + 900. A start past the end makes wanted 0. A negative start also reads
            // nothing, and its position is held at audioStart.
            auto& buffer = job->readAudioSamples(job->audioStart + std::max(start, 0), start < 0 ? 0 : wanted, format);
            // Taken from the buffer and not from wanted, so the plug-in is told how much was
            // really delivered.
            count = static_cast<std::int32_t>(buffer.sampleCount);
            data = buffer.data.data;
        }
    } catch (const std::exception& e) {
        System::Log::error(kPlace, "%s", e.what());
        // data is assigned last in the try block, so after an exception it is still null and
        // matches the count of 0.
        count = 0;
    } catch (...) {
        count = 0;
    }
    if (obtained != nullptr) {
        *obtained = count;
    }
    return data;
}

bool ExternalOutputFile::isAbortedCallback()
{
    const ExternalOutputFile* job = currentJob.load();
    // Without a job the answer is false, so the plug-in is not told to stop.
    return job != nullptr && job->isAborted();
}

void ExternalOutputFile::setProgress(std::int32_t now, std::int32_t total)
{
    if (ExternalOutputFile* job = currentJob.load()) {
        // Negative values are raised to 0 first, because the unsigned cast would turn -1 into
        // 4294967295. The two stores are separate and relaxed, so a reader may briefly see the new
        // done with the old total.
        job->progress.done.store(static_cast<std::uint32_t>(std::max(now, 0)), std::memory_order_relaxed);
        job->progress.total.store(static_cast<std::uint32_t>(std::max(total, 0)), std::memory_order_relaxed);
    }
}

void ExternalOutputFile::setBufferSize(std::int32_t videoSize, std::int32_t audioSize)
{
    if (ExternalOutputFile* job = currentJob.load()) {
        try {
            // Both sizes share one try block: if the video size throws, the audio size is left as
            // it was.
            job->setVideoBufferSize(videoSize);
            job->setAudioBufferSize(audioSize);
        } catch (...) {
            if (!job->callbackFailure_) {
                job->callbackFailure_ = std::current_exception();
            }
        }
    }
}

}  // namespace Plugin
