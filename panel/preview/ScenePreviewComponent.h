#pragma once

namespace Component {

// Stand-in: the scene preview is not built yet. Start-up creates and releases it in its place.
class ScenePreviewComponent {
public:
    ScenePreviewComponent();
    ~ScenePreviewComponent();
    ScenePreviewComponent(const ScenePreviewComponent&) = delete;
    ScenePreviewComponent& operator=(const ScenePreviewComponent&) = delete;
};

}  // namespace Component
