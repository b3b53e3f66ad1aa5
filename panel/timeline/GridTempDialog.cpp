/*
 * Shows three numeric fields filled from the caller's tempo values and copies them back once the
 * dialog is accepted.
 */
#include "panel/timeline/GridTempDialog.h"

#include "dialog/DialogItemNumber.h"

namespace Dialog {

GridTempDialog::GridTempDialog()
{
    title = L"グリッド(BPM)の設定";
}

bool GridTempDialog::show(Values& values)
{
    DialogItemNumber* tempo = addNumber(L"テンポ", double(values.beatsPerMinute), 1.0, 1000.0);
    DialogItemInteger* beats = addInteger(L"拍子", values.beatsPerBar, 0, 100);
    DialogItemNumber* offset = addNumber(L"基準時間", double(values.offsetSeconds), -3600.0, 3600.0);
    // The items hold the edited values; a false result returns before the copy, so values stays as
    // it was.
    if (!create(0)) {
        return false;
    }
    values.beatsPerMinute = float(tempo->value);
    values.beatsPerBar = beats->value;
    values.offsetSeconds = float(offset->value);
    return true;
}

}  // namespace Dialog
