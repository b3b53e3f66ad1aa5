#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Config.h"
#include "plugin/InputFile.h"
#include "plugin/InputPlugin.h"
#include "render/LruCache.h"

struct INPUT_PLUGIN_TABLE;

namespace Effect {
struct ModuleInfo;
}

namespace Plugin {

// The registry of media readers and the one place that opens media files,
// keeping the most recently used ones open.
class InputService {
public:
    // Stream types of openFile and getInputFile.
    static constexpr int Video = 1;
    static constexpr int Audio = 2;

    using ExtensionMap = std::unordered_map<std::wstring, std::vector<std::shared_ptr<InputPlugin>>>;

    // Registers the built-in readers, then the trusted "*.vni2" modules of the
    // plug-in folder and of its sub-folders.
    InputService();
    ~InputService();
    InputService(const InputService&) = delete;
    InputService& operator=(const InputService&) = delete;

    // Logs and appends the reader with the next default priority; a failure is
    // shown once in an error box and gives an empty result.
    std::shared_ptr<InputPlugin> registerPlugin(const char* className,
                                                const std::function<std::shared_ptr<InputPlugin>()>& create);
    // An input plug-in module, by its full path.
    std::shared_ptr<InputPlugin> registerPlugin(const std::wstring& modulePath);
    // A table a general plug-in hands over; no module is loaded.
    std::shared_ptr<InputPlugin> registerPlugin(const INPUT_PLUGIN_TABLE* table);

    // Sorts the readers by priority and rebuilds the maps and category filters.
    void updateExtTypeList();

    // Raises "not supported file.", "can not open file.", "file is no video." or
    // "file is no audio." with the name as note.
    std::shared_ptr<InputFile> openFile(const std::wstring& name, int type);
    // The cached open; empty on any failure or when the stream is missing.
    std::shared_ptr<InputFile> getInputFile(const std::wstring& name, int type);
    std::shared_ptr<InputFile> getInputFileAnyType(const std::wstring& name);
    void clearInputFileCache();
    void setFileHandleMax(std::int32_t count);
    std::int32_t getFileHandleMax() const { return fileHandleMax_; }

    // Whether the [Video] (1) or [Audio] (2) map holds the lower-case extension.
    bool hasExtension(const std::wstring& extension, int stream) const;

    static std::wstring MakeMultiTrackFileName(const std::wstring& path, std::int32_t trackIndex);

    const std::vector<std::shared_ptr<InputPlugin>>& getPluginList() const { return plugins_; }
    // One row per reader with an information text, as input plug-ins (type 6).
    std::vector<Effect::ModuleInfo> getModuleInfoList() const;
    const ExtensionMap& getVideoMap() const { return video_; }
    const ExtensionMap& getAudioMap() const { return audio_; }
    const ExtensionMap& getImageMap() const { return image_; }
    const ExtensionMap& getFileDropMap() const { return fileDrop_; }
    // Filters of the file pickers: label, pattern list, each NUL-ended.
    const std::wstring& getVideoFilter() const { return videoFilter_; }
    const std::wstring& getAudioFilter() const { return audioFilter_; }
    const std::wstring& getImageFilter() const { return imageFilter_; }
    std::size_t cachedFileCount();

private:
    System::Config::Section section_{"Input"};
    std::int32_t fileHandleMax_ = 20;
    System::Config::Int fileHandleMaxParameter_{section_, "FileHandleMax", fileHandleMax_, 20};
    std::unique_ptr<System::Config::SectionStorage> storage_;

    std::int32_t registrationCount_ = 0;
    std::vector<std::shared_ptr<InputPlugin>> plugins_;
    ExtensionMap video_;
    ExtensionMap audio_;
    ExtensionMap image_;
    ExtensionMap fileDrop_;
    std::wstring videoFilter_;
    std::wstring audioFilter_;
    std::wstring imageFilter_;
    std::mutex cacheMutex_;
    System::LruCache<std::wstring, InputFile> cache_;
};

}  // namespace Plugin
