/*
 * Shows the operation settings in one form and, once accepted, copies them back to the two places
 * that keep them. `show` fills each item from the edit service's `settings` or from the settings
 * service, runs the form with `create`, and reads the answers through the item pointers it kept.
 * Writing starts only after `create` has returned true, so a cancelled form changes nothing. Each
 * value has to go back to the store it was read from.
 */
#include "dialog/GeneralSettingDialog.h"

#include <initializer_list>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "dialog/DialogItemComboBox.h"
#include "dialog/DialogItemNumber.h"
#include "dialog/DialogItemStatic.h"
#include "dialog/DialogItemText.h"
#include "project/EditService.h"

namespace Dialog {

GeneralSettingDialog::GeneralSettingDialog(const std::wstring& title) : title_(title)
{
    // The parameter hides the inherited `title`, hence `this->`; the text is taken from the member
    // copy, which lasts as long as the dialog.
    this->title = title_.c_str();
}

bool GeneralSettingDialog::show()
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    if (edit == nullptr || settings == nullptr) {
        return false;
    }
    auto& values = edit->settings;
    // A text's position in the list is the number that is stored, so reordering the texts would
    // change what stored values mean.
    const auto choices = [this](const wchar_t* label, std::int32_t selected,
                                std::initializer_list<const wchar_t*> texts) {
        auto* item = addListBox(label, selected);
        for (const wchar_t* text : texts) {
            item->addItem(text);
        }
        return item;
    };
    auto* selectRange = choices(L"フレーム移動時の範囲選択", values.moveFrameSelectRangeMode,
                                {L"しない", L"Shiftキーを押しながらフレーム移動した時"});
    auto* enterSubmit =
        choices(L"ダイアログをEnterキーで決定", settings->enableEnterSubmit, {L"決定ボタンが無い時のみ", L"する"});
    auto* assistKey = choices(L"入力補助のキーの組み合わせ", settings->inputAssistKey,
                              {L"Ctrlキーを押しながら", L"Altキーを押しながら"});
    // Three states, not a switch: 0 is off, 1 is on and 2 limits it to layer editing.
    auto* altClick = choices(L"Alt+左クリックドラックで右クリックドラック操作", values.altLeftClickToRightClick,
                             {L"しない", L"する", L"レイヤー編集のみ"});
    auto* scroll = addInteger(L"ドラッグ時の自動スクロール速度", settings->dragAutoScrollRatio, 5, 500);
    addSeparator();
    auto* move = addInteger(L"メディア移動量(ショートカットキー)", values.mediaMoveDelta, 1, 1000);
    auto* zoom = addInteger(L"メディア拡大量(ショートカットキー)", values.mediaZoomDelta, 1, 1000);
    auto* rotate = addInteger(L"メディア回転量(ショートカットキー)", values.mediaRotateDelta, 1, 1000);
    addSeparator();
    // Kept as text because the unit is part of the entry: "5f" means five frames, a plain number
    // means seconds.
    auto* frameA = addMoveFrameText(L"カスタムフレーム移動A", values.customMoveFrameA);
    auto* frameB = addMoveFrameText(L"カスタムフレーム移動B", values.customMoveFrameB);
    auto* frameC = addMoveFrameText(L"カスタムフレーム移動C", values.customMoveFrameC);
    auto* frameD = addMoveFrameText(L"カスタムフレーム移動D", values.customMoveFrameD);
    addStatic(L"移動量は秒数もしくはフレーム数(\"5f\")で指定出来ます");
    if (!create(0)) {
        return false;
    }
    values.moveFrameSelectRangeMode = selectRange->selected;
    settings->enableEnterSubmit = enterSubmit->selected;
    settings->inputAssistKey = assistKey->selected;
    values.altLeftClickToRightClick = altClick->selected;
    settings->dragAutoScrollRatio = scroll->value;
    values.mediaMoveDelta = move->value;
    values.mediaZoomDelta = zoom->value;
    values.mediaRotateDelta = rotate->value;
    values.customMoveFrameA = frameA->text;
    values.customMoveFrameB = frameB->text;
    values.customMoveFrameC = frameC->text;
    values.customMoveFrameD = frameD->text;
    return true;
}

}  // namespace Dialog
