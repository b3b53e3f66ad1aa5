#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <string>

#include "core/IniFile.h"
#include "project/LayerObjectManager.h"
#include "project/SceneView.h"
#include "project/undo/UndoHistory.h"

namespace Edit {

// One timeline with its format, layers, own undo history and view state.
// Always held through shared references.
class Scene {
public:
    Scene(std::int32_t id, std::int32_t displayOrder);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // "Root" for 0, else "Scene" and the decimal id.
    static std::wstring makeDefaultName(std::int32_t id);
    // Makes this scene a copy of another for duplicate and paste; grouped
    // objects are copied into new groups.
    void copyFrom(const Scene& other);
    // The settings block of scene sections, given the number to write.
    void saveSettings(System::IniFile::Save& writer, std::int32_t sceneNumber) const;
    void loadSettings(const System::IniFile::SectionRef& section);
    // The header of an older object export: name, size, rates.
    void loadVnjHeader(const System::IniFile::SectionRef& header, const std::wstring& sceneName);
    // layers.findFittingObjectAt.
    std::shared_ptr<Object> getVisibleObjectAt(std::int32_t layer, std::int32_t frame, std::uint8_t media) const;

    LayerObjectManager layers;
    Undo::UndoHistory undoHistory;
    std::wstring name;
    std::int32_t id;
    std::int32_t videoRate = 30;
    std::int32_t videoScale = 1;
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    std::array<float, 4> background = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t audioRate = 48000;
    std::wstring outputFile;
    std::int32_t outputWidth = 0;
    std::int32_t outputHeight = 0;
    bool outputAudio = true;
    SceneView view;
    std::int32_t displayOrder;
};

}  // namespace Edit
