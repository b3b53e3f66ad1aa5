#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/InputPlugin.h"

namespace Plugin {
class InputService;
}

namespace Effect {

// A file-drop handler that an input effect registers for files the input
// service does not read (figures, models, texts): a dropped file becomes an
// object of that effect, which takes the path. It opens no file itself.
class LayerDropFile final : public Plugin::InputPlugin {
public:
    LayerDropFile(std::wstring name, std::wstring fileFilter);

    // Registers through the input service, which logs it; false when that failed.
    static bool registerLayerDropFile(Plugin::InputService& service, const wchar_t* pluginName,
                                      const wchar_t* effectName, const std::wstring& fileFilter);

    // Always empty: there is no reader.
    std::shared_ptr<Plugin::InputFile> createInputFile(const std::wstring& path, std::int32_t track) override;
    void fileDrop(const std::wstring& path, std::int32_t layer, std::int32_t frame) override;

    // The registering effect's constant name.
    const wchar_t* effectName = nullptr;
};

}  // namespace Effect
