/*
 * Edits the slider movement settings in four items and copies them back after OK; a cancel returns
 * before the first assignment.
 */
#include "dialog/SliderSettingDialog.h"

#include "dialog/DialogItemComboBox.h"
#include "dialog/DialogItemNumber.h"
#include "window/widget/SliderInputControl.h"

namespace Dialog {

bool SliderSettingDialog::show(Platform::Ui::Window* owner, Control::SliderSettings& settings)
{
    title = L"スライダーの移動量の設定";
    DialogItemListBox* mode = addListBox(L"スライダーの移動量の基準", settings.moveMode);
    // The position of a text is the stored moveMode, so the second choice is saved as 1 and the
    // order must not change.
    for (const wchar_t* choice : {L"固定の移動量", L"数値の範囲とスクリーンの幅", L"数値の範囲とスライダーの幅"}) {
        mode->addItem(choice);
    }
    DialogItemInteger* ratio = addInteger(L"スライダーの移動量の感度", settings.moveRatio, 1, 1000);
    DialogItemNumber* buttonStep = addNumber(L"増減ボタンの移動単位", settings.buttonStep, 0.001f, 1000.0f);
    // Unlike the button step, the wheel step may be negative, down to -1000.
    DialogItemNumber* wheelStep = addNumber(L"ホイール操作の移動単位", settings.wheelStep, -1000.0f, 1000.0f);
    if (!create(0, owner)) {
        return false;
    }
    settings.moveMode = mode->selected;
    settings.moveRatio = ratio->value;
    settings.buttonStep = static_cast<float>(buttonStep->value);
    settings.wheelStep = static_cast<float>(wheelStep->value);
    return true;
}

}  // namespace Dialog
