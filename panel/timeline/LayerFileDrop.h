#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Edit {
class Scene;
}

namespace Component {

// Files dropped from the desktop onto layers of the current scene: the timeline drops them at
// the pointed row and frame, the main preview on the first free layer at the cursor frame.
class LayerFileDrop {
public:
    // The tooltip while a drag whose first file is this one hovers: "レイヤーに追加" for an
    // alias or a media file, the translated caption of a plug-in's file-drop handler; empty
    // when nothing takes it.
    static std::wstring caption(const std::wstring& path);

    // With "AdjustSceneByDropFile" on, one file dropped on an empty scene first gives the
    // scene its format. Then each file in order on layer, layer + 1, … at the frame (files
    // past the last layer share it): an alias, an object of the file's input, or the
    // plug-in handler's call. At the first file nothing takes, the status text; the files
    // after it are not handled and the answer is false.
    static bool dropFiles(const std::vector<std::wstring>& files, std::int32_t layer, std::int32_t frame,
                          bool separateVideoAudio);

    // The first layer from `first` on that has no object at the frame; the search ends one
    // past the scene's last layer in use.
    static std::int32_t findFreeLayer(const Edit::Scene& scene, std::int32_t first, std::int32_t frame);
};

}  // namespace Component
