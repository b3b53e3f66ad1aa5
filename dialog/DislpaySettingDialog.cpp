/*
 * Offers the two high-DPI display modes in a modal list and writes the chosen row back into the
 * Direct3D service, starting from the mode stored there.
 */
#include "dialog/DislpaySettingDialog.h"

#include "core/Singleton.h"
#include "dialog/DialogItemComboBox.h"
#include "dialog/DialogItemStatic.h"
#include "media/Direct3DService.h"
#include "project/EditService.h"
#include "project/Scene.h"

namespace Dialog {

DislpaySettingDialog::DislpaySettingDialog(const std::wstring& title) : title_(title)
{
    // The base keeps only a pointer, so it is given the member copy, which lives as long as the
    // dialog.
    this->title = title_.c_str();
}

bool DislpaySettingDialog::show()
{
    auto* direct3D = System::Singleton<Media::Direct3DService>::getInstance();
    if (direct3D == nullptr) {
        return false;
    }
    auto* mode = addListBox(L"高DPI表示", direct3D->highDpiMode);
    mode->addItem(L"固定サイズ表示");
    mode->addItem(L"拡大サイズ表示");
    addStatic(L"アプリケーションの再起動後に反映されます");
    if (!create(0)) {
        return false;
    }
    // The row index is the stored mode: 0 for the first entry, 1 for the second.
    direct3D->highDpiMode = mode->selected;
    // The cursor set where it stands refreshes the views.
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (edit != nullptr && edit->getCurrentScene()) {
        edit->setCursorFrame(edit->getCurrentScene()->view.cursorFrame);
    }
    return true;
}

}  // namespace Dialog
