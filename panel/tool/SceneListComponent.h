#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the scene list panel is not built yet; it docks and draws its background.
class SceneListComponent : public Window::WindowClientRenderTarget {
public:
    SceneListComponent();
    ~SceneListComponent() override;
    SceneListComponent(const SceneListComponent&) = delete;
    SceneListComponent& operator=(const SceneListComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;
};

}  // namespace Component
