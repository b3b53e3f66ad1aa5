/*
 * Edits an item whose source is a built-in figure, a file, a named buffer or a scene. Picks come
 * from the value button's list or the name button's menu and end in select, chooseScene or
 * updateFile, which write through apply. Each of these first compares the companion check's
 * present row state with the coming one, because the write itself changes that state. updateValue
 * turns the stored source back into the button's text.
 */
#include "panel/property/EffectItemMaskSelectControl.h"

#include "core/SelectList.h"
#include "core/Singleton.h"
#include "dialog/FilePicker.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "panel/property/EffectItemFileText.h"
#include "panel/property/EffectItemMediaFileControl.h"
#include "platform/ui/Menu.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "window/ListBox.h"
#include "window/PopupMenu.h"
#include "window/widget/TextButtonControl.h"
#include "window/widget/TextButtonWheelControl.h"

namespace Component {

namespace {

const wchar_t* const kBufferName = L"*tempbuffer";

Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

// Keeps the companion check's row exactly while a scene is the source.
void updateCompanion(Effect::EffectItemMaskSelect& item)
{
    // A scene id of 0 or more means a scene is the source: id 0 shows the companion's row, id -1
    // hides it.
    if (item.fitCheck != nullptr) {
        item.fitCheck->hasRow = item.sceneId >= 0;
    }
}

}  // namespace

EffectItemMaskSelectControl::EffectItemMaskSelectControl(EffectSetting* block, Window::WindowControlList& rows,
                                                         const std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    nameButton = &addNameButton(makeLabel(item, *effect), [this] { pressName(); });
    nameButton->toolTipText = translate(L"ファイル・シーンから選択");
    attachValueButton(addChild<Control::TextButtonWheelControl>(headerWidth + marginWidth, 0, 0, 0, 1));
    // The text is written through the value button, so the button has to be attached before this
    // call.
    updateValue();
}

const System::SelectList& EffectItemMaskSelectControl::getSelectList() const
{
    return *this->item->figures;
}

std::int32_t EffectItemMaskSelectControl::getSelectValue() const
{
    return this->item->figureIndex;
}

std::int32_t EffectItemMaskSelectControl::currentSceneId() const
{
    // Without an edit service or a current scene, 0 stands in for the id.
    auto* edit = editService();
    return edit != nullptr && edit->getCurrentScene() ? edit->getCurrentScene()->id : 0;
}

EffectItemBaseControl::ChangeFlags EffectItemMaskSelectControl::companionFlags(bool sceneChosen) const
{
    ChangeFlags flags;
    const Effect::EffectItemCheck* companion = this->item->fitCheck;
    // Flags are set only when the row's state is about to flip. With the row hidden and a scene
    // chosen, false differs from true and the block is rebuilt; going from one scene to another
    // compares true with true and leaves the flags empty.
    if (companion != nullptr && companion->hasRow != sceneChosen) {
        flags.effects = true;
        flags.colorPanel = true;
        flags.textPanel = true;
    }
    return flags;
}

void EffectItemMaskSelectControl::select(std::int32_t value)
{
    if (this->item == nullptr) {
        return;
    }
    // A built-in mask is no scene, hence false. The flags must be taken before apply, which
    // updates the state they are compared with.
    const ChangeFlags flags = companionFlags(false);
    Effect::EffectItemMaskSelect* own = this->item;
    apply(
        [value, own](Effect::EffectItemMaskSelect& target, Edit::Object*) {
            ItemStore::storeMaskSelect(target, value);
            // The change also runs on the items of other selected objects; the companion is
            // updated just for the item this row shows.
            if (&target == own) {
                updateCompanion(target);
            }
        },
        flags);
}

void EffectItemMaskSelectControl::chooseScene(std::int32_t id)
{
    if (this->item == nullptr) {
        return;
    }
    auto* edit = editService();
    // An id that the project does not hold counts as no scene when the flags are worked out.
    const bool exists = edit != nullptr && edit->project.findScene(id) != nullptr;
    const ChangeFlags flags = companionFlags(exists);
    apply(
        [id](Effect::EffectItemMaskSelect& target, Edit::Object*) {
            // The scene is set first, because the companion's state is derived from the scene id
            // that this leaves in the item.
            target.setScene(id);
            updateCompanion(target);
        },
        flags, [](const Effect::EffectItemMaskSelect&) { return false; });
}

void EffectItemMaskSelectControl::updateFile(const std::wstring& path)
{
    if (this->item == nullptr) {
        return;
    }
    // A file or buffer name replaces a scene, so the flags are compared with no scene; an empty
    // path is compared with the present scene state. With scene 3 as the source and its companion
    // row shown, picking a file asks for a rebuild.
    const ChangeFlags flags = companionFlags(path.empty() ? this->item->sceneId >= 0 : false);
    // The last argument turns down each match offered, which limits the change to the target
    // object.
    apply(
        [path](Effect::EffectItemMaskSelect& target, Edit::Object*) {
            target.setFilePath(path);
            updateCompanion(target);
        },
        flags, [](const Effect::EffectItemMaskSelect&) { return false; });
}

void EffectItemMaskSelectControl::chooseFile()
{
    if (this->item == nullptr) {
        return;
    }
    // A buffer name is no path on disk, so the picker then starts with an empty one. The item is
    // written only after the picker was confirmed.
    std::wstring path = maskSourceOf(*this->item) == MediaSource::Buffer ? std::wstring() : this->item->path;
    auto* inputs = System::Singleton<Plugin::InputService>::getInstance();
    const std::wstring filter = inputs != nullptr ? inputs->getImageFilter() : std::wstring();
    if (Dialog::selectOpenFile(path, filter.c_str())) {
        updateFile(path);
    }
}

void EffectItemMaskSelectControl::fillList()
{
    // The base puts in the built-in masks first; scenes, buffer and file picker follow them.
    EffectItemSelectBase::fillList();
    auto* edit = editService();
    if (edit != nullptr) {
        for (const auto& scene : selectableScenes(edit->project, currentSceneId())) {
            // The id is copied into the entry's callback, since the loop variable is gone by the
            // time an entry is picked.
            const std::int32_t id = scene->id;
            Window::ListBox::addItem(sceneDisplayText(id, edit->project, effect->name),
                                     [this, id] { chooseScene(id); }, this->item->sceneId == id);
        }
    }
    const MediaSource source = maskSourceOf(*this->item);
    Window::ListBox::addItem(translate(L"仮想バッファ"), [this] { updateFile(kBufferName); },
                             source == MediaSource::Buffer);
    // This entry is a command and not a source, so it is never shown as the current one.
    Window::ListBox::addItem(L"(" + translate(L"ファイルから選択") + L")", [this] { chooseFile(); }, false);
}

void EffectItemMaskSelectControl::buildSourceMenu(Window::BaseMenu& menu)
{
    if (this->item == nullptr) {
        return;
    }
    const MediaSource source = maskSourceOf(*this->item);
    const Window::MenuItem file = menu.insertItem(translate(L"ファイルから選択"), [this] { chooseFile(); });
    Platform::Ui::setItemChecked(file.menu, file.commandId, source == MediaSource::ImageFile);
    // The shared helper adds the scenes and the buffer, and gets the same source value so that its
    // check marks agree with the file entry's.
    insertSceneAndBufferEntries(
        menu, source, this->item->sceneId, effect->name, [this](std::int32_t id) { chooseScene(id); },
        [this] { updateFile(kBufferName); });
}

void EffectItemMaskSelectControl::pressName()
{
    // A true result means the press was handled as an Alt press, and the menu must stay closed.
    if (pressNameWithAlt()) {
        return;
    }
    Window::PopupMenu menu;
    buildSourceMenu(menu);
    menu.show();
}

void EffectItemMaskSelectControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    auto* edit = editService();
    // The naming function needs a project in any case, so an empty one, built once, stands in when
    // there is no edit service.
    static const Edit::Project none;
    valueButton->text = maskSourceName(*this->item, edit != nullptr ? edit->project : none, effect->name);
    valueButton->procPaint();
}

}  // namespace Component
