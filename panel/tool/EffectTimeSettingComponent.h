#pragma once

#include <memory>

#include "core/Config.h"
#include "core/EventService.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectItem;
class EffectItemNumber;
}  // namespace Effect
namespace Window {
class BaseMenu;
}

namespace Component {

class EffectTimeSettingControl;
class WindowTitleControl;

// The dockable panel "時間制御編集": the easing curve of one time-controlled number track, bound
// to the focused object's first one or to the track the user picks, with curve presets.
class EffectTimeSettingComponent : public Window::WindowClientRenderTarget, public Event::EventInstance {
public:
    EffectTimeSettingComponent();
    ~EffectTimeSettingComponent() override;
    EffectTimeSettingComponent(const EffectTimeSettingComponent&) = delete;
    EffectTimeSettingComponent& operator=(const EffectTimeSettingComponent&) = delete;

    void procPaint() override;
    void procMove() override;
    void recreateClient(bool visible) override;
    void createWindowMenu(Window::BaseMenu& menu) override;

    // An edit's close: the curve is read again, or the target dropped when its object, effect
    // or time control is gone. Only for edits of the bound object or of any object.
    void refreshTimeSetting(const std::shared_ptr<Edit::Object>& eventObject);
    // Binds the track when one of the object's effects holds it, and shows the panel.
    void setTarget(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber* item);
    void targetFocusObject(const std::shared_ptr<Edit::Object>& object);
    void updateTitle();
    // Menu bodies; false when a tooltip said why there is no menu.
    bool buildTargetMenu(Window::BaseMenu& menu);
    bool buildPresetMenu(Window::BaseMenu& menu);
    void showTargetMenu();
    void showPresetMenu();
    // Saves the current curve as a user preset under a name and label the user gives.
    void createPreset();
    // The number row draws its name active while this panel shows it or its linked group.
    bool isEditing(const Effect::EffectItem* item) const;

    std::int32_t displaySectionPosition = 1;
    std::int32_t displaySectionTime = 1;
    std::int32_t showWindowTargetMovement = 1;
    System::Config::Int displaySectionPositionParameter{section, "DisplaySectionPosition", displaySectionPosition, 1};
    System::Config::Int displaySectionTimeParameter{section, "DisplaySectionTime", displaySectionTime, 1};
    System::Config::Int showWindowTargetMovementParameter{section, "ShowWindowTargetMovement",
                                                          showWindowTargetMovement, 1};

    Window::WindowControlList controls;
    std::unique_ptr<WindowTitleControl> title;
    std::unique_ptr<EffectTimeSettingControl> editor;

private:
    void repaintPropertyPanel();
};

}  // namespace Component
