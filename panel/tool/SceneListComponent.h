#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/EventService.h"
#include "media/resource/ResourceService.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"
#include "window/widget/ButtonControl.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/ListItemControl.h"
#include "window/widget/TitleHeaderControl.h"

namespace Edit {
class Scene;
}

namespace Component {

class SceneListComponent;

// One row of the scene list: the scene's name, filled with "ButtonBodySelect" while it is
// the current scene. A click makes it current, a drag moves it among the rows (never the
// root scene's), keys on the pressed row and its menu run the scene commands on its scene.
class SceneButtonControl : public Control::ButtonControl,
                           public Control::ListItemBase,
                           public Resource::FontResource {
public:
    SceneButtonControl(SceneListComponent& panel, Control::ListItemControl& owner,
                       std::shared_ptr<Edit::Scene> scene);
    ~SceneButtonControl() override;

    std::int32_t getOrder() override;
    void setOrder(std::int32_t order) override;
    bool isMovable() override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onCaptureCancel() override;
    bool onDragKeyDown(std::int32_t key) override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onLButtonUp(std::int32_t x, std::int32_t y) override;
    void onCaptureEnd() override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void onMouseHover() override;
    void procPaint() override;

    // The height of a row: "ListItemHeight" and two pixels of "Grouping" below.
    static std::int32_t getRowHeight();
    // The default code of a key with the modifiers held, for the table of row keys.
    static std::int32_t defaultKeyCode(std::int32_t key);

    SceneListComponent& panel;
    const std::shared_ptr<Edit::Scene> scene;
    bool pressed = false;
    bool menuOpen = false;

private:
    std::int32_t pressY_ = 0;
};

// The dockable panel "シーンリスト": a title header and a row per scene in display order,
// rebuilt whenever the scenes change; scene files, older object exports and media files
// dropped on it become new scenes.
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
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void createWindowMenu(Window::BaseMenu& menu) override;

    void rebuild();
    // The identifier of the scene whose row holds the panel's y, −1 below the last row.
    std::int32_t findDropTarget(std::int32_t y) const;
    Control::ListItemControl& getList() { return *list_; }
    Control::TitleHeaderControl& getHeader() { return *header_; }
    // Null while the panel was floating when it was built.
    Control::IconButtonControl* getNewSceneButton() { return newButton_; }
    Control::IconButtonControl* getDeleteSceneButton() { return deleteButton_; }
    // Whether a file dragged over the list would make a scene; isMedia answers for the
    // extensions that are neither scene files nor older exports nor text.
    static bool acceptsFile(const std::wstring& path, const std::function<bool(const std::wstring&)>& isMedia);

private:
    Window::WindowControlList controls_;
    std::unique_ptr<Control::TitleHeaderControl> header_;
    std::unique_ptr<Control::ListItemControl> list_;
    Control::IconButtonControl* newButton_ = nullptr;
    Control::IconButtonControl* deleteButton_ = nullptr;
};

}  // namespace Component
