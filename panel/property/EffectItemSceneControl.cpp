/*
 * Shows the scene an item refers to and lets the user pick another from a popup menu. A press on
 * the name goes to the Alt handling first, and otherwise builds a menu whose entries call
 * chooseScene with their scene's id. The edit goes through apply, and updateValue turns the stored
 * id back into the text shown.
 */
#include "panel/property/EffectItemSceneControl.h"

#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "panel/property/EffectItemFileText.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/widget/TextButtonControl.h"
#include "window/widget/TextControl.h"

namespace Component {

namespace {

constexpr std::int32_t kNoSceneTipDuration = 3000;

Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

}  // namespace

EffectItemSceneControl::EffectItemSceneControl(EffectSetting* block, Window::WindowControlList& rows,
                                               const std::shared_ptr<Effect::EffectBase>& effect,
                                               Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    nameButton = &addNameButton(makeLabel(item, *effect), [this] { pressName(); });
    sceneText = &addChild<Control::TextControl>(headerWidth + marginWidth, 0, 0, 0, std::wstring(), 0);
    // Comes after sceneText is set, since updateValue writes through that pointer unchecked.
    updateValue();
}

void EffectItemSceneControl::chooseScene(std::int32_t id)
{
    if (this->item == nullptr) {
        return;
    }
    // The filter turns down every candidate, so no matching item of another object takes the
    // scene.
    apply([id](Effect::EffectItemScene& target, Edit::Object*) { target.value = id; }, {},
          [](const Effect::EffectItemScene&) { return false; });
}

bool EffectItemSceneControl::buildSceneMenu(Window::BaseMenu& menu)
{
    auto* edit = editService();
    if (edit == nullptr || this->item == nullptr) {
        return false;
    }
    // With no current scene, 0 is passed as the current id.
    const std::int32_t current = edit->getCurrentScene() ? edit->getCurrentScene()->id : 0;
    const auto scenes = selectableScenes(edit->project, current);
    for (const auto& scene : scenes) {
        const std::int32_t id = scene->id;
        // The entry captures the id, not the scene, so it does not depend on the scene object when
        // chosen.
        const Window::MenuItem entry =
            menu.insertItem(sceneDisplayText(id, edit->project, effect->name), [this, id] { chooseScene(id); });
        Platform::Ui::setItemChecked(entry.menu, entry.commandId, this->item->value == id);
    }
    return !scenes.empty();
}

void EffectItemSceneControl::pressName()
{
    if (pressNameWithAlt()) {
        return;
    }
    Window::PopupMenu menu;
    if (!buildSceneMenu(menu)) {
        Window::ToolTips::showAtCursor(translate(L"シーンを追加すると表示されます"), kNoSceneTipDuration);
        return;
    }
    menu.show();
}

void EffectItemSceneControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    auto* edit = editService();
    // A default-constructed project takes the place of the real one when there is no edit service,
    // so the text can still be made.
    static const Edit::Project none;
    sceneText->text = sceneDisplayText(this->item->value, edit != nullptr ? edit->project : none, effect->name);
    sceneText->procPaint();
}

}  // namespace Component
