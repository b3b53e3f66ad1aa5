#pragma once

#include "effect/item/EffectItemMaskSelect.h"
#include "panel/property/EffectItemControl.h"
#include "panel/property/EffectItemSelectBase.h"

namespace Control {
class TextButtonControl;
}
namespace Window {
class BaseMenu;
}

namespace Component {

// Mask source row: a built-in mask from the list, or from the name button's menu a file,
// another scene or the virtual buffer. A companion check (fit to the scene's length) is
// shown exactly while a scene is the source.
class EffectItemMaskSelectControl : public EffectItemControl<Effect::EffectItemMaskSelect>,
                                    public EffectItemSelectBase {
public:
    EffectItemMaskSelectControl(EffectSetting* block, Window::WindowControlList& rows,
                                const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                                std::int32_t height);

    // A built-in mask, on every selected object with the same effect.
    void select(std::int32_t value) override;
    // The built-in masks, the scenes, the virtual buffer and the file picker.
    void fillList() override;
    // A file or named buffer, on the target object only.
    void updateFile(const std::wstring& path) override;
    void updateValue() override;
    void chooseScene(std::int32_t id);
    void chooseFile();
    // The name button's menu: file, scenes, virtual buffer, each checked when it is the source.
    void buildSourceMenu(Window::BaseMenu& menu);
    // A press on the name: with Alt only a double click acts, switching to the referred scene.
    void pressName();

    Control::TextButtonControl* nameButton;

protected:
    const System::SelectList& getSelectList() const override;
    std::int32_t getSelectValue() const override;

private:
    // Flags that rebuild the block when the companion's row must appear or go.
    ChangeFlags companionFlags(bool sceneChosen) const;
    std::int32_t currentSceneId() const;
};

}  // namespace Component
