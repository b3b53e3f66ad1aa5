#pragma once

#include <memory>

#include "core/Config.h"
#include "core/EventService.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"

namespace Control {
class EditScrollBarControl;
class LayoutControl;
}  // namespace Control
namespace Edit {
class Object;
}

namespace Component {

class EffectTextSettingControl;
class WindowTitleControl;

// The dockable panel "テキスト編集": one large editor bound to the focused text object's text.
class EffectTextSettingComponent : public Window::WindowClientRenderTarget, public Event::EventInstance {
public:
    EffectTextSettingComponent();
    ~EffectTextSettingComponent() override;
    EffectTextSettingComponent(const EffectTextSettingComponent&) = delete;
    EffectTextSettingComponent& operator=(const EffectTextSettingComponent&) = delete;

    void procPaint() override;
    void procMove() override;
    void setVisible(bool visible) override;
    void recreateClient(bool visible) override;
    void createWindowMenu(Window::BaseMenu& menu) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;

    void bindFocusObject(const std::shared_ptr<Edit::Object>& object);
    // Shows the hidden panel for an object with a text.
    void showForTextObject(const std::shared_ptr<Edit::Object>& object);
    // The edit's close: the target is dropped when it left the scene or lost the item.
    void refreshText();
    // The text edit command: the panel shows and its editor takes the keyboard with a caret.
    void focusEditor();

    std::int32_t showWindowFocusTextObject = 0;
    System::Config::Int showWindowFocusTextObjectParameter{section, "ShowWindowFocusTextObject",
                                                           showWindowFocusTextObject, 0};

    Window::WindowControlList controls;
    std::unique_ptr<WindowTitleControl> title;
    std::unique_ptr<Control::LayoutControl> area;
    std::unique_ptr<EffectTextSettingControl> editor;
    std::unique_ptr<Control::EditScrollBarControl> scrollBar;

private:
    void onFocusObject(const std::shared_ptr<Edit::Object>& object);
};

}  // namespace Component
