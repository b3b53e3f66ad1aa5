#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/EventService.h"
#include "media/resource/ResourceService.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"
#include "window/widget/ButtonControl.h"
#include "window/widget/ListItemControl.h"

namespace Edit {
class Scene;
}

namespace Component {

// One row of the scene list: the scene's name, filled with "ButtonBodySelect"
// while it is the current scene; a click makes it current.
class SceneButtonControl : public Control::ButtonControl,
                           public Control::ListItemBase,
                           public Resource::FontResource {
public:
    SceneButtonControl(Control::ListItemControl& owner, std::shared_ptr<Edit::Scene> scene);
    ~SceneButtonControl() override;

    std::int32_t getOrder() override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onLButtonUp(std::int32_t x, std::int32_t y) override;
    void procPaint() override;

    // The height of a row: "ListItemHeight" and two pixels of "Grouping" below.
    static std::int32_t getRowHeight();

    const std::shared_ptr<Edit::Scene> scene;
};

// The dockable panel "シーンリスト": a row per scene in display order, rebuilt
// whenever the scenes change; scene files and older object exports dropped on
// it become new scenes.
class SceneListComponent : public Window::WindowClientRenderTarget, public Event::EventInstance {
public:
    SceneListComponent();
    ~SceneListComponent() override;
    SceneListComponent(const SceneListComponent&) = delete;
    SceneListComponent& operator=(const SceneListComponent&) = delete;

    void procPaint() override;
    void procMove() override;
    void setVisible(bool visible) override;
    void recreateClient(bool visible) override;
    bool onDragOver(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override;
    bool onDrop(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override;
    void onDragLeave() override;

    void rebuild();
    // The identifier of the scene whose row holds the panel's y, −1 below the last row.
    std::int32_t findDropTarget(std::int32_t y) const;
    Control::ListItemControl& getList() { return *list_; }

private:
    Window::WindowControlList controls_;
    std::unique_ptr<Control::ListItemControl> list_;
};

}  // namespace Component
