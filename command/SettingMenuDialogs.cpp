/*
 * Adds the entries that open the dialogs for shortcut keys and for customising the object,
 * movement, time control, colour and font menus. One template serves all the dialog types, and the
 * order of the calls in appendDialogMenus is the order of the entries. A dialog object exists only
 * while its entry's action runs.
 */
#include "command/SettingMenu.h"

#include <string>

#include "dialog/EffectMenuDialog.h"
#include "dialog/FontMenuDialog.h"
#include "dialog/MovementMenuDialog.h"
#include "dialog/MovementParamsMenuDialog.h"
#include "dialog/PresetColorMenuDialog.h"
#include "dialog/ShortcutKeyDialog.h"
#include "window/WindowMenuManager.h"

namespace Menu {

namespace {

// An entry that runs its dialog titled with the entry's caption; a shortcut command without a key.
template <class SettingDialog>
void appendDialogItem(Window::WindowMenu& top, const wchar_t* caption)
{
    // The action owns its copy of the caption, so it does not depend on the caller's pointer.
    top.insertItem(caption, [title = std::wstring(caption)] {
           SettingDialog dialog(title);
           dialog.show();
       }).registerShortcut(0);
}

}  // namespace

void SettingMenu::appendDialogMenus(Window::WindowMenu& top)
{
    appendDialogItem<Dialog::ShortcutKeyDialog>(top, L"ショートカットキーの設定");
    appendDialogItem<Dialog::EffectMenuDialog>(top, L"オブジェクト追加メニューの設定");
    appendDialogItem<Dialog::MovementMenuDialog>(top, L"トラックバー移動メニューの設定");
    appendDialogItem<Dialog::MovementParamsMenuDialog>(top, L"時間制御メニューの設定");
    appendDialogItem<Dialog::PresetColorMenuDialog>(top, L"プリセット色メニューの設定");
    appendDialogItem<Dialog::FontMenuDialog>(top, L"フォントメニューの設定");
}

}  // namespace Menu
