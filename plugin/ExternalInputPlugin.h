#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "plugin/InputFile.h"
#include "plugin/InputPlugin.h"
#include "quelmo2_plugin.h"

namespace Plugin {

class PluginLibrary;

// A reader whose calls go to an input plug-in's table: a module's, or one a
// general plug-in handed over.
class ExternalInputPlugin : public InputPlugin {
public:
    class ExternalInputFile;

    explicit ExternalInputPlugin(const std::wstring& path);
    // A table handed over by a general plug-in; no module is owned.
    explicit ExternalInputPlugin(const INPUT_PLUGIN_TABLE* table);
    ~ExternalInputPlugin() override;

    std::shared_ptr<InputFile> createInputFile(const std::wstring& path, std::int32_t track) override;
    // The owner is the X11 id of the window the settings dialog belongs to.
    void showSetting(void* ownerWindow) override;

    // The plug-in lock: held for every table call unless the plug-in may be
    // called from several threads at once.
    std::optional<std::unique_lock<std::mutex>> lock();

    INPUT_PLUGIN_TABLE table{};
    // The module's own text for faults: its path, or the plug-in's name.
    std::wstring label;

private:
    void initializeExternalInputPlugin(const INPUT_PLUGIN_TABLE* source);

    std::unique_ptr<PluginLibrary> library_;
    std::mutex mutex_;
};

class ExternalInputPlugin::ExternalInputFile : public InputFile {
public:
    explicit ExternalInputFile(ExternalInputPlugin& owner);
    ~ExternalInputFile() override;

    // False when the plug-in refused the file or described one this host cannot read.
    bool open(const std::wstring& path, std::int32_t track);

    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override;
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::int32_t block) override;
    std::int32_t timeToFrame(double seconds) override;

    // The pixel format of a frame the plug-in describes; 0 for one this host cannot read.
    static std::int32_t pixelFormatOf(std::uint32_t compression, std::uint32_t bitCount);

private:
    bool readInfo();

    ExternalInputPlugin& owner_;
    INPUT_HANDLE handle_ = nullptr;
    std::int32_t infoFlag_ = 0;
};

}  // namespace Plugin
