#include "effect/object/CameraState.h"

#include "core/StandardConversion.h"
#include "core/Text.h"
#include "project/SceneView.h"

#include <stdexcept>

namespace Effect {

CameraState CameraState::freeViewOf(const Edit::SceneView& view)
{
    CameraState state;
    for (std::size_t i = 0; i < 4; ++i) {
        state.eye[i] = view.cameraPosition[i];
        state.target[i] = view.cameraTarget[i];
        state.up[i] = view.cameraUp[i];
    }
    state.tilt = view.cameraExtra[0];
    state.focalLength = view.cameraExtra[1];
    return state;
}

std::string CameraState::toText() const
{
    if (eye[0] == 0.0f && eye[1] == 0.0f && eye[2] == -1024.0f && target[0] == 0.0f && target[1] == 0.0f
        && target[2] == 0.0f) {
        return std::string();
    }
    std::wstring text;
    const float values[6] = {eye[0], eye[1], eye[2], target[0], target[1], target[2]};
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            text += L',';
        }
        text += System::formatFixed(values[i], 6);
    }
    return System::wideToUtf8(text);
}

void CameraState::fromText(const std::string& text)
{
    const std::vector<std::string> parts = System::split(text, ',');
    if (parts.size() != 6) {
        return;
    }
    float* const fields[6] = {&eye[0], &eye[1], &eye[2], &target[0], &target[1], &target[2]};
    for (int i = 0; i < 6; ++i) {
        try {
            *fields[i] = static_cast<float>(System::stod(parts[static_cast<std::size_t>(i)]));
        } catch (const std::logic_error&) {
            return;
        }
    }
}

}  // namespace Effect
