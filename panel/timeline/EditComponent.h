#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the timeline panel is not built yet; it docks and draws its background.
class EditComponent : public Window::WindowClientRenderTarget {
public:
    EditComponent();
    ~EditComponent() override;
    EditComponent(const EditComponent&) = delete;
    EditComponent& operator=(const EditComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;
};

}  // namespace Component
