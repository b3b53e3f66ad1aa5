#pragma once

#include "window/WindowClient.h"

namespace Component {

// Stand-in: the media explorer window of one index is not built yet; it docks and draws its background.
class ExplorerComponent : public Window::WindowClientRenderTarget {
public:
    explicit ExplorerComponent(int index);
    ~ExplorerComponent() override;
    ExplorerComponent(const ExplorerComponent&) = delete;
    ExplorerComponent& operator=(const ExplorerComponent&) = delete;

    int getIndex() const { return index_; }

    void procPaint() override;
    // Explorers never float, so a rebuild only applies the placement again.
    void recreateClient(bool visible) override;

private:
    int index_;
};

}  // namespace Component
