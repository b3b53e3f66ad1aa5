#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"

namespace Plugin {

class InputFile;

// Base of every media reader of the input service. Its "Input.<name>" section
// holds the sort priority and the user's extension override.
class InputPlugin {
public:
    // Reader flags.
    static constexpr std::uint32_t ReadsVideo = 1;
    static constexpr std::uint32_t ReadsAudio = 2;
    static constexpr std::uint32_t HasSetting = 4;
    static constexpr std::uint32_t ReadsImage = 8;
    static constexpr std::uint32_t FileDrop = 16;

    // The filter is NUL-separated (description, pattern list) pairs ended by an empty string.
    InputPlugin(std::wstring name, std::wstring fileFilter, std::wstring information, std::uint32_t flags);
    // Saves the section into the user settings store.
    virtual ~InputPlugin();
    InputPlugin(const InputPlugin&) = delete;
    InputPlugin& operator=(const InputPlugin&) = delete;

    // Empty when this reader cannot open the path.
    virtual std::shared_ptr<InputFile> createInputFile(const std::wstring& path, std::int32_t track) = 0;
    virtual void showSetting(void* ownerWindow);
    virtual void fileDrop(const std::wstring& path, std::int32_t layer, std::int32_t frame);

    // The registration index becomes the default priority; loads "Input." + name.
    void initializeConfig(std::int32_t index);
    // The "ext" override split at ",", else the filter's extensions.
    std::vector<std::wstring> getExtensionList() const;
    // An empty text or the filter's own list stores no override.
    void setExtensionList(const std::wstring& text);

    std::wstring name;
    std::wstring fileFilter;
    std::wstring information;
    std::uint32_t flags = 0;
    std::string sectionName;
    System::Config::Section section;
    std::int32_t priority = 0;
    std::wstring ext;

private:
    System::Config::Int priorityParameter_{section, "priority", priority, 0};
    System::Config::String extParameter_{section, "ext", ext, L""};
    std::unique_ptr<System::Config::SectionStorage> storage_;
};

}  // namespace Plugin
