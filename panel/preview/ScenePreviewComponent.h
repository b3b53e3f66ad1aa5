#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the scene preview is not built yet; it docks and draws its background.
class ScenePreviewComponent : public Window::WindowClientRenderTarget {
public:
    ScenePreviewComponent();
    ~ScenePreviewComponent() override;
    ScenePreviewComponent(const ScenePreviewComponent&) = delete;
    ScenePreviewComponent& operator=(const ScenePreviewComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;
};

}  // namespace Component
