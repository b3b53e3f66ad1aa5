#pragma once

#include "effect/item/EffectItemScene.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class TextButtonControl;
class TextControl;
}  // namespace Control
namespace Window {
class BaseMenu;
}

namespace Component {

// Row that lists the project's other scenes; the choice is the target object's alone.
class EffectItemSceneControl : public EffectItemControl<Effect::EffectItemScene> {
public:
    EffectItemSceneControl(EffectSetting* block, Window::WindowControlList& rows,
                           const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                           std::int32_t height);

    void chooseScene(std::int32_t id);
    void updateValue() override;
    // One entry per selectable scene, the item's checked; false when there is none.
    bool buildSceneMenu(Window::BaseMenu& menu);
    // Without Alt the scene menu, or a tooltip when no scene can be chosen; with Alt a double
    // click switches to the referred scene.
    void pressName();

    Control::TextButtonControl* nameButton;
    Control::TextControl* sceneText;
};

}  // namespace Component
