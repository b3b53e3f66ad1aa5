/*
 * Shows one folder path as a row with a button that opens the folder dialog and a field that
 * displays and clears the path. Choosing and clearing both go through setFolder, which writes the
 * item by way of apply; updateValue then brings the field in line with the item. The field's
 * background follows the selected effect at each paint.
 */
#include "panel/property/EffectItemFolderControl.h"

#include "core/FileName.h"
#include "dialog/FilePicker.h"
#include "effect/EffectBase.h"
#include "panel/property/EffectItemFileText.h"
#include "panel/property/EffectSetting.h"
#include "window/widget/TextClearButtonControl.h"
#include "window/widget/TextIconButtonControl.h"

namespace Component {

EffectItemFolderControl::EffectItemFolderControl(EffectSetting* block, Window::WindowControlList& rows,
                                                 const std::shared_ptr<Effect::EffectBase>& effect,
                                                 Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    nameButton = &addChild<Control::TextIconButtonControl>(0, 0, headerWidth, 0);
    nameButton->text = makeLabel(item, *effect);
    nameButton->clickCallback = [this](Control::ButtonControl&) { chooseFolder(); };
    field = &addChild<Control::TextClearButtonControl>(headerWidth + marginWidth, 0, 0, 0);
    field->clearAction = [this] { setFolder(std::wstring()); };
    // Asks the item at call time, so the clear mark follows the path without being updated.
    field->showClear = [this](std::int32_t, std::int32_t) { return this->item != nullptr && !this->item->path.empty(); };
    field->hoverAction = [this](Control::TextClearButtonControl&) {
        if (hoverCallback) {
            hoverCallback();
        }
    };
    updateValue();
}

void EffectItemFolderControl::chooseFolder()
{
    if (this->item == nullptr) {
        return;
    }
    // The dialog gets a copy; the item changes only through setFolder, after a confirmed choice.
    std::wstring path = this->item->path;
    if (Dialog::selectFolder(path)) {
        setFolder(path);
    }
}

void EffectItemFolderControl::setFolder(const std::wstring& path)
{
    if (this->item == nullptr) {
        return;
    }
    // The match refuses all candidates, so the folder is not spread to the other selected objects.
    apply(
        [path](Effect::EffectItemFolder& target, Edit::Object*) {
            // An empty path skips the expansion and is stored as it is, which keeps it readable as
            // no folder chosen.
            target.path = path.empty() ? path : System::FileName::expandedPath(path);
        },
        {}, [](const Effect::EffectItemFolder&) { return false; });
}

void EffectItemFolderControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    // Only the last part is shown: "C:\work\img" reads "img".
    field->text = fileDisplayText(this->item->path, nullptr, effect->name);
    field->procPaint();
}

void EffectItemFolderControl::procPaint()
{
    if (brushes != nullptr) {
        // The field carries the block's selection colour.
        const bool selected = EffectSetting::getSelectedEffect() == effect.get();
        field->backgroundBrush = selected ? &brushes->groupingSelect : &brushes->grouping;
    }
    EffectItemControl::procPaint();
}

}  // namespace Component
