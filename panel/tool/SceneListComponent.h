#pragma once

namespace Component {

// Stand-in: the scene list panel is not built yet. Start-up creates and releases it in its place.
class SceneListComponent {
public:
    SceneListComponent();
    ~SceneListComponent();
    SceneListComponent(const SceneListComponent&) = delete;
    SceneListComponent& operator=(const SceneListComponent&) = delete;
};

}  // namespace Component
