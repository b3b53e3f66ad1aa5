#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the main preview is not built yet; it docks and draws its background.
class PreviewEditComponent : public Window::WindowClientRenderTarget {
public:
    PreviewEditComponent();
    ~PreviewEditComponent() override;
    PreviewEditComponent(const PreviewEditComponent&) = delete;
    PreviewEditComponent& operator=(const PreviewEditComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;
};

}  // namespace Component
