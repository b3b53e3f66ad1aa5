#pragma once

#include <cstdint>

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

    // Stand-in: records where the player left the scene preview; the panel
    // shows no scene yet, so nothing is clamped or rendered.
    void setFrame(std::int32_t frame, std::int32_t flag);

    std::int32_t lastFrame = 0;
    std::int32_t lastFlag = 0;
    std::int32_t setFrameCount = 0;
};

}  // namespace Component
