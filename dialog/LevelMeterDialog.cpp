/*
 * Asks for the meter's two thresholds and writes the caller's values only when the form is
 * accepted.
 */
#include "dialog/LevelMeterDialog.h"

#include "dialog/DialogItemNumber.h"

namespace Dialog {

LevelMeterDialog::LevelMeterDialog()
{
    title = L"音量レベルメーターの設定";
}

bool LevelMeterDialog::show(std::int32_t& red, std::int32_t& yellow)
{
    // Keeps a second `show` from listing the items twice.
    items.clear();
    DialogItemInteger* redItem = addInteger(L"音量レベル(赤)のしきい値 [dB]", red, -60, 0);
    DialogItemInteger* yellowItem = addInteger(L"音量レベル(黄)のしきい値 [dB]", yellow, -60, 0);
    if (!create(0)) {
        return false;
    }
    red = redItem->value;
    yellow = yellowItem->value;
    return true;
}

}  // namespace Dialog
