/*
 * Asks for the PNG transparency and the JPEG quality and writes the caller's two values only when
 * the form is accepted.
 */
#include "dialog/ImageSaveSettingDialog.h"

#include <algorithm>

#include "dialog/DialogItemComboBox.h"
#include "dialog/DialogItemNumber.h"

namespace Dialog {

ImageSaveSettingDialog::ImageSaveSettingDialog(const std::wstring& title) : title_(title)
{
    this->title = title_.c_str();
}

bool ImageSaveSettingDialog::show(std::int32_t& transparent, std::int32_t& quality, Platform::Ui::Window* owner)
{
    // The clamp keeps the selection on one of the two entries: a stored 5 selects entry 1.
    auto* alpha = addListBox(L"PNG透明色", std::clamp(transparent, 0, 1));
    alpha->addItem(L"なし");
    alpha->addItem(L"あり");
    auto* jpeg = addInteger(L"JPEG品質", std::clamp(quality, 1, 100), 1, 100);
    if (!create(0, owner)) {
        return false;
    }
    transparent = alpha->selected;
    quality = jpeg->value;
    return true;
}

}  // namespace Dialog
