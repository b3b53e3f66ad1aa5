/*
 * Converts a camera to and from the scene view, which owns the text format. Going through
 * SceneView keeps one formatter and one parser for both.
 */
#include "effect/object/CameraState.h"

#include "project/SceneText.h"
#include "project/SceneView.h"

namespace Effect {

namespace {

// The scene file's text of a camera is the scene view's.
Edit::SceneView sceneViewOf(const CameraState& state)
{
    // Up vector, tilt and focal length are left at the view's defaults, as the text carries eye
    // and target alone.
    Edit::SceneView view;
    for (std::size_t i = 0; i < 3; ++i) {
        view.cameraPosition[i] = state.eye[i];
        view.cameraTarget[i] = state.target[i];
    }
    return view;
}

}  // namespace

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
    return Edit::formatCameraView(sceneViewOf(*this));
}

void CameraState::fromText(const std::string& text)
{
    // Starts from the current values, so parts the parser does not reach keep what the camera had.
    Edit::SceneView view = sceneViewOf(*this);
    Edit::parseCameraView(view, text);
    for (std::size_t i = 0; i < 3; ++i) {
        eye[i] = view.cameraPosition[i];
        target[i] = view.cameraTarget[i];
    }
}

}  // namespace Effect
