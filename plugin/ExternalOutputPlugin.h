#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "core/AlignedBuffer.h"
#include "media/ImageBuffer.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "quelmo2_plugin.h"

namespace Plugin {

class PluginLibrary;

// The process-wide frame exchange buffer that the output callbacks hand out.
struct OutputFrameExchange {
    std::mutex mutex;
    Media::BitmapInfoHeader header;
    System::AlignedBuffer buffer;
};
OutputFrameExchange& outputFrameExchange();

// A writer whose output is an output plug-in's: a module's, or a table a general
// plug-in handed over.
class ExternalOutputPlugin : public OutputPlugin {
public:
    explicit ExternalOutputPlugin(const std::wstring& path);
    explicit ExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* table);
    ~ExternalOutputPlugin() override;

    std::shared_ptr<OutputFile> createOutputFile(OutputJobSetup setup) override;
    void showSetting() override;
    std::wstring getSettingText() override;

    OUTPUT_PLUGIN_TABLE table{};

private:
    void initializeExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* source, const std::wstring& label);

    std::unique_ptr<PluginLibrary> library_;
};

class ExternalOutputFile : public OutputFile {
public:
    ExternalOutputFile(ExternalOutputPlugin& plugin, const OutputJobSetup& setup);
    bool save() override;

    // The callbacks of the job whose save runs; never raise into the plug-in.
    static void* getVideo(std::int32_t frame, std::uint32_t format);
    static void* getAudio(std::int32_t start, std::int32_t length, std::int32_t* obtained, std::uint32_t format);
    static bool isAbortedCallback();
    static void setProgress(std::int32_t now, std::int32_t total);
    static void setBufferSize(std::int32_t videoSize, std::int32_t audioSize);

private:
    ExternalOutputPlugin& writer_;
    // The first failure inside a callback, raised once func_output has returned.
    std::exception_ptr callbackFailure_;
};

}  // namespace Plugin
