/*
 * Turns the control kind an effect item asks for into the matching property row. The switch picks
 * the row class, and the block, row list, effect and item are handed on unchanged to its
 * constructor. Rows built on EffectItemControl then downcast the item themselves, so kind and item
 * class have to agree. The caller gets shared ownership of the row through its base class, or an
 * empty pointer.
 */
#include "panel/property/EffectItemControlMaker.h"

#include "core/SettingService.h"
#include "panel/property/EffectItemButtonControl.h"
#include "panel/property/EffectItemCheckButtonControl.h"
#include "panel/property/EffectItemCheckControl.h"
#include "panel/property/EffectItemCheckSectionControl.h"
#include "panel/property/EffectItemColorControl.h"
#include "panel/property/EffectItemComboFileControl.h"
#include "panel/property/EffectItemFileControl.h"
#include "panel/property/EffectItemFolderControl.h"
#include "panel/property/EffectItemFontSelectControl.h"
#include "panel/property/EffectItemIntegerControl.h"
#include "panel/property/EffectItemLayerRangeControl.h"
#include "panel/property/EffectItemMaskSelectControl.h"
#include "panel/property/EffectItemMediaFileControl.h"
#include "panel/property/EffectItemNumberControl.h"
#include "panel/property/EffectItemSceneControl.h"
#include "panel/property/EffectItemSelectButtonControl.h"
#include "panel/property/EffectItemSelectControl.h"
#include "panel/property/EffectItemSeparatorControl.h"
#include "panel/property/EffectItemStringControl.h"
#include "panel/property/EffectItemTextControl.h"

namespace Component {

// The item is passed by reference and EffectItemControl keeps a plain pointer to it, so it must
// outlive the row. Callers have to test the result before using it, since a kind without a case
// yields an empty pointer.
std::shared_ptr<EffectItemBaseControl> EffectItemControlMaker::make(Effect::ItemControlKind kind,
                                                                    EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<Effect::EffectBase>& effect,
                                                                    Effect::EffectItem& item)
{
    // Every row is one row metric high; the multi-line text row is four.
    const std::int32_t height = Setting::Metric::settingRowHeight;
    // There is no default label: a kind that matches no case drops out of the switch to the empty
    // return below. A new kind needs its own case here before it can show a row.
    switch (kind) {
    case Effect::ItemControlKind::Check:
        return std::make_shared<EffectItemCheckControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::CheckButton:
        return std::make_shared<EffectItemCheckButtonControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::Button:
        return std::make_shared<EffectItemButtonControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::Separator:
        return std::make_shared<EffectItemSeparatorControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::String:
        return std::make_shared<EffectItemStringControl>(block, rows, effect, item, height);
    // The row expects an EffectItemFile. Given another class its typed item is null: the row is
    // still made and labelled, but its edits and updateValue return without doing anything.
    case Effect::ItemControlKind::File:
        return std::make_shared<EffectItemFileControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::Folder:
        return std::make_shared<EffectItemFolderControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::Integer:
        return std::make_shared<EffectItemIntegerControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::LayerRange:
        return std::make_shared<EffectItemLayerRangeControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::Scene:
        return std::make_shared<EffectItemSceneControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::Number:
        return std::make_shared<EffectItemNumberControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::Text:
        // The only row with a different height: a metric of 20 would give 80.
        return std::make_shared<EffectItemTextControl>(block, rows, effect, item, height * 4);
    case Effect::ItemControlKind::Color:
        return std::make_shared<EffectItemColorControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::Select:
        return std::make_shared<EffectItemSelectControl>(block, rows, effect, item, height);
    // This row reads its entries from the font list shared by the font items, not through the item
    // it is given.
    case Effect::ItemControlKind::FontSelect:
        return std::make_shared<EffectItemFontSelectControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::SelectButton:
        return std::make_shared<EffectItemSelectButtonControl>(block, rows, effect, item, height);
    // One item with two sources, so this row carries a file picker as well as a list button.
    case Effect::ItemControlKind::ComboFile:
        return std::make_shared<EffectItemComboFileControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::CheckSection:
        return std::make_shared<EffectItemCheckSectionControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::MediaFile:
        return std::make_shared<EffectItemMediaFileControl>(block, rows, effect, item, height);
    case Effect::ItemControlKind::MaskSelect:
        return std::make_shared<EffectItemMaskSelectControl>(block, rows, effect, item, height);
    }
    // Reached only when no case matched, as each case returns.
    return {};
}

}  // namespace Component
