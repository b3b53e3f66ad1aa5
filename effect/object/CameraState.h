#pragma once

#include <string>

namespace Edit {
struct SceneView;
}

namespace Effect {

// A camera: eye, target, up vector, tilt in degrees and focal length in
// pixels. Also every scene's free view.
struct CameraState {
    float eye[4] = {0.0f, 0.0f, -1024.0f, 1.0f};
    float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float tilt = 0.0f;
    float focalLength = 1024.0f;

    // The free view a scene keeps for the edit preview.
    static CameraState freeViewOf(const Edit::SceneView& view);

    // Eye and target x, y, z as six "%f" numbers joined by ","; empty for the
    // default view, so that a scene section leaves the key out.
    std::string toText() const;
    // Only a text of exactly six parts is read; a part that is no number ends
    // the reading, the parts before it staying taken.
    void fromText(const std::string& text);
};

}  // namespace Effect
