#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the object list panel is not built yet; it docks and draws its background.
class ObjectListComponent : public Window::WindowClientRenderTarget {
public:
    ObjectListComponent();
    ~ObjectListComponent() override;
    ObjectListComponent(const ObjectListComponent&) = delete;
    ObjectListComponent& operator=(const ObjectListComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;
};

}  // namespace Component
