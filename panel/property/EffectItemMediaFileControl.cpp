/*
 * Shows the source of a media item in a text field and lets the user replace or clear it. Picked
 * files, the buffer and the clear button go through updateFile, scenes through chooseScene, and
 * both write to the target object alone. updateValue makes the field's text from the stored path
 * and scene id. The function that adds the scene and buffer entries is free-standing because the
 * mask row's menu ends in the same entries.
 */
#include "panel/property/EffectItemMediaFileControl.h"

#include "core/Singleton.h"
#include "dialog/FilePicker.h"
#include "effect/EffectBase.h"
#include "panel/property/EffectItemFileText.h"
#include "panel/property/EffectSetting.h"
#include "platform/ui/Menu.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "window/PopupMenu.h"
#include "window/widget/TextClearButtonControl.h"
#include "window/widget/TextIconButtonControl.h"

namespace Component {

namespace {


Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

std::int32_t currentSceneId()
{
    auto* edit = editService();
    // 0 stands in when there is no edit service or no current scene.
    return edit != nullptr && edit->getCurrentScene() ? edit->getCurrentScene()->id : 0;
}

}  // namespace

EffectItemMediaFileControl::EffectItemMediaFileControl(EffectSetting* block, Window::WindowControlList& rows,
                                                       const std::shared_ptr<Effect::EffectBase>& effect,
                                                       Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    nameButton = &addChild<Control::TextIconButtonControl>(0, 0, headerWidth, 0);
    nameButton->text = makeLabel(item, *effect);
    nameButton->toolTipText = translate(L"ファイル・シーンから選択");
    nameButton->clickCallback = [this](Control::ButtonControl&) { pressName(); };
    field = &addChild<Control::TextClearButtonControl>(headerWidth + marginWidth, 0, 0, 0);
    field->clearAction = [this] { updateFile(std::wstring()); };
    // The clear button shows while there is something to clear: a path, or a scene id of 0 or
    // more. An empty path with scene 0 still counts as a source, with -1 it does not.
    field->showClear = [this](std::int32_t, std::int32_t) {
        return this->item != nullptr && (!this->item->path.empty() || this->item->sceneId >= 0);
    };
    // The row's callback is looked up at the time of the hover, so one that is set after
    // construction takes effect too.
    field->hoverAction = [this](Control::TextClearButtonControl&) {
        if (hoverCallback) {
            hoverCallback();
        }
    };
    updateValue();
}

void EffectItemMediaFileControl::updateFile(const std::wstring& path)
{
    if (this->item == nullptr) {
        return;
    }
    // The empty flags ask for no additional refresh, as no other row depends on this source. The
    // last argument refuses each match, so the other selected objects keep their sources.
    apply([path](Effect::EffectItemMediaFile& target, Edit::Object*) { target.setFilePath(path); }, {},
          [](const Effect::EffectItemMediaFile&) { return false; });
}

void EffectItemMediaFileControl::chooseScene(std::int32_t id)
{
    if (this->item == nullptr) {
        return;
    }
    apply([id](Effect::EffectItemMediaFile& target, Edit::Object*) { target.setScene(id); }, {},
          [](const Effect::EffectItemMediaFile&) { return false; });
}

void EffectItemMediaFileControl::chooseFile(bool image)
{
    if (this->item == nullptr) {
        return;
    }
    // A leading asterisk marks a buffer name: "*tempbuffer" opens the picker with an empty path,
    // while an ordinary file path is handed on as its starting point.
    const bool buffer = !this->item->path.empty() && this->item->path[0] == L'*';
    std::wstring path = buffer ? std::wstring() : this->item->path;
    auto* inputs = System::Singleton<Plugin::InputService>::getInstance();
    std::wstring filter;
    // Without the input service the filter stays empty and the picker still opens.
    if (inputs != nullptr) {
        filter = image ? inputs->getImageFilter() : inputs->getVideoFilter();
    }
    // Only a confirmed pick reaches the item; the path edited by the picker is a local copy.
    if (Dialog::selectOpenFile(path, filter.c_str())) {
        updateFile(path);
    }
}

void EffectItemMediaFileControl::buildSourceMenu(Window::BaseMenu& menu)
{
    if (this->item == nullptr) {
        return;
    }
    // The source is worked out once for the whole menu, so its check marks cannot contradict each
    // other. The image extensions serve to tell an image file from a video file.
    const MediaSource source = mediaSourceOf(this->item->path, this->item->sceneId, inputImageExtensions());
    const auto check = [](const Window::MenuItem& entry, bool on) {
        Platform::Ui::setItemChecked(entry.menu, entry.commandId, on);
    };
    check(menu.insertItem(translate(L"画像ファイルから選択"), [this] { chooseFile(true); }),
          source == MediaSource::ImageFile);
    check(menu.insertItem(translate(L"動画ファイルから選択"), [this] { chooseFile(false); }),
          source == MediaSource::VideoFile);
    insertSceneAndBufferEntries(
        menu, source, this->item->sceneId, effect->name, [this](std::int32_t id) { chooseScene(id); },
        [this] { updateFile(L"*tempbuffer"); });
}

// Each scene entry holds its own copy of the callback and the id, because it is picked after this
// function has returned. The caller passes the source it has worked out, so the function needs no
// knowledge of the item's type.
void insertSceneAndBufferEntries(Window::BaseMenu& menu, MediaSource source, std::int32_t chosenSceneId,
                                 const wchar_t* effectName, const std::function<void(std::int32_t)>& chooseScene,
                                 const std::function<void()>& chooseBuffer)
{
    const auto check = [](const Window::MenuItem& entry, bool on) {
        Platform::Ui::setItemChecked(entry.menu, entry.commandId, on);
    };
    menu.insertSeparator();
    Window::BaseMenu scenes(menu, EffectItemBaseControl::translate(L"シーン"));
    std::size_t count = 0;
    if (auto* edit = editService()) {
        // The current scene's id goes into the selection of scenes, so the list depends on which
        // scene is being edited.
        for (const auto& scene : selectableScenes(edit->project, currentSceneId())) {
            const std::int32_t id = scene->id;
            const std::wstring caption = sceneDisplayText(id, edit->project, effectName);
            check(scenes.insertItem(caption, [chooseScene, id] { chooseScene(id); }), chosenSceneId == id);
            ++count;
        }
    }
    // The sub-menu's own entry is reached by its position, whereas the plain entries are reached
    // by command id. The position is asked for here, after the separator and the sub-menu are in
    // place.
    const int position = menu.getSubMenuPosition(scenes);
    Platform::Ui::setPositionRadio(menu.menu, position);
    Platform::Ui::setPositionChecked(menu.menu, position, source == MediaSource::Scene);
    // With no scene counted the sub-menu is greyed, yet it keeps its check mark if a scene is the
    // source.
    Platform::Ui::setPositionEnabled(menu.menu, position, count != 0);
    menu.insertSeparator();
    check(menu.insertItem(EffectItemBaseControl::translate(L"仮想バッファ"), chooseBuffer),
          source == MediaSource::Buffer);
}

void EffectItemMediaFileControl::pressName()
{
    if (pressNameWithAlt()) {
        return;
    }
    // The menu is built anew for each press, so its check marks and scenes match the present
    // state.
    Window::PopupMenu menu;
    buildSourceMenu(menu);
    menu.show();
}

void EffectItemMediaFileControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    auto* edit = editService();
    // An empty project, built once, lets the text be made even without an edit service.
    static const Edit::Project none;
    field->text =
        mediaDisplayText(this->item->path, this->item->sceneId, edit != nullptr ? edit->project : none, effect->name);
    field->procPaint();
}

void EffectItemMediaFileControl::procPaint()
{
    if (brushes != nullptr) {
        // The field carries the block's selection colour.
        const bool selected = EffectSetting::getSelectedEffect() == effect.get();
        // The brush is chosen at each paint, before the base paints, so a change of the selected
        // effect shows without rebuilding the row.
        field->backgroundBrush = selected ? &brushes->groupingSelect : &brushes->grouping;
    }
    EffectItemControl::procPaint();
}

}  // namespace Component
