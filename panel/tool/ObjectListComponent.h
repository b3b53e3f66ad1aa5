#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "core/EventService.h"
#include "media/resource/ResourceService.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"
#include "window/widget/ButtonControl.h"
#include "window/widget/ListItemControl.h"

namespace Edit {
class Object;
}
namespace Control {
class CheckBitmapButtonControl;
class CheckButtonControl;
class LayoutControl;
class TitleHeaderControl;
}  // namespace Control
namespace Window {
class BaseMenu;
}

namespace Component {

class ObjectListComponent;

// The five filter keys of the panel, each 0 or 1.
struct ObjectListFilter {
    std::int32_t video = 1;
    std::int32_t audio = 1;
    std::int32_t control = 1;
    std::int32_t filter = 1;
    std::int32_t media = 1;

    // Whether an object whose first effect has this kind and media is listed.
    bool accepts(std::uint8_t kind, std::uint8_t media) const;
};

// The resource id of the row icon for an object by its first effect; 0 without effects.
std::int32_t objectListIconId(const Edit::Object& object);
// The name a row shows: the object's own, else its first (or, for a filter object with
// more, its second) effect's display name.
std::wstring objectListName(const Edit::Object& object);

// One row: the object's icon and name, a lock and a show/enable toggle. A press selects or
// focuses the object.
class ObjectButtonControl : public Control::ButtonControl,
                            public Control::ListItemBase,
                            public Resource::FontResource {
public:
    ObjectButtonControl(Control::ListItemControl& owner, ObjectListComponent& panel,
                        std::shared_ptr<Edit::Object> object);
    ~ObjectButtonControl() override;

    std::int32_t getOrder() override { return 0; }
    bool isMovable() override { return false; }

    void onHoldKeyRelease() override;
    void onCaptureEnd() override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void onMouseHover() override;
    void procPaint() override;
    void procMove() override;

    // A new object changes the icon; both toggles are read again in any case.
    void setObject(std::shared_ptr<Edit::Object> next);
    // The press: focus and selection by the Ctrl state.
    void click(bool ctrl);
    // The body colour: selected (or focus with an empty selection), hovered or plain.
    Brush& getRowBrush();

    static std::int32_t getRowHeight();

    ObjectListComponent& panel;
    std::shared_ptr<Edit::Object> object;
    std::int32_t iconId = 0;
    std::unique_ptr<Control::LayoutControl> box;
    std::unique_ptr<Control::CheckBitmapButtonControl> lockButton;
    std::unique_ptr<Control::CheckButtonControl> enableButton;

private:
    void readToggles();
    // Adds with notification; a row that added becomes the Ctrl hold target.
    void addToSelection(const std::shared_ptr<Edit::Object>& target);
};

// The dockable panel "オブジェクトリスト": the objects at the current scene's cursor frame, one
// row per layer that holds one, filtered by kind.
class ObjectListComponent : public Window::WindowClientRenderTarget, public Event::EventInstance {
public:
    ObjectListComponent();
    ~ObjectListComponent() override;
    ObjectListComponent(const ObjectListComponent&) = delete;
    ObjectListComponent& operator=(const ObjectListComponent&) = delete;

    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void procPaint() override;
    void procMove() override;
    void createWindowMenu(Window::BaseMenu& menu) override;
    void setVisible(bool visible) override;
    void recreateClient(bool visible) override;

    // The listed objects of the current scene at its cursor frame, in layer order.
    std::vector<std::shared_ptr<Edit::Object>> collectObjects() const;
    // Rows follow the collected objects; the same count keeps the rows. Nothing while hidden.
    void rebuild();
    // The panel menu at the pointer.
    void showContextMenu();
    Control::ListItemControl& getList() { return *list_; }

    ObjectListFilter filter;
    System::Config::Int videoParameter{section, "DisplayVideoObject", filter.video, 1};
    System::Config::Int audioParameter{section, "DisplayAudioObject", filter.audio, 1};
    System::Config::Int controlParameter{section, "DisplayControlObject", filter.control, 1};
    System::Config::Int filterParameter{section, "DisplayFilterObject", filter.filter, 1};
    System::Config::Int mediaParameter{section, "DisplayMediaObject", filter.media, 1};

private:
    Window::WindowControlList controls_;
    std::unique_ptr<Control::TitleHeaderControl> header_;
    std::unique_ptr<Control::ListItemControl> list_;
};

}  // namespace Component
