/*
 * Edits the backup and history settings held by the edit service. show() loads them into the form
 * and, once it is accepted, writes them back and brings the two histories into line. The settings
 * are stored first, then each history gets its limit before trim() is called on it.
 */
#include "dialog/BackupDialog.h"

#include <algorithm>

#include "core/Singleton.h"
#include "dialog/DialogItemComboBox.h"
#include "dialog/DialogItemNumber.h"
#include "project/EditService.h"

namespace Dialog {

BackupDialog::BackupDialog(const std::wstring& title) : title_(title)
{
    this->title = title_.c_str();
}

bool BackupDialog::show()
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (edit == nullptr) {
        return false;
    }
    auto& values = edit->settings;
    // The selected index is itself the stored value, 0 for off and 1 for on, so the order of the
    // two choices must not change.
    const auto onOff = [this](const wchar_t* label, std::int32_t selected) {
        auto* item = addListBox(label, selected);
        item->addItem(L"無効");
        item->addItem(L"有効");
        return item;
    };
    auto* resume = onOff(L"編集レジューム", values.editResume);
    auto* backup = onOff(L"自動バックアップ", values.autoBackup);
    auto* interval = addInteger(L"バックアップの間隔(分)", values.autoBackupInterval, 1, 1000);
    auto* backupMax = addInteger(L"バックアップファイルの最大数", values.autoBackupFileMax, 1, 100);
    auto* historyMax = addInteger(L"ファイル履歴の最大数", values.historyFileMax, 1, 100);
    if (!create(0)) {
        // Nothing has been written up to here, so a cancelled form leaves the settings as they
        // were.
        return false;
    }
    values.editResume = resume->selected;
    values.autoBackup = backup->selected;
    values.autoBackupInterval = interval->value;
    values.autoBackupFileMax = backupMax->value;
    values.historyFileMax = historyMax->value;
    // Forgotten entries do not come back when a limit is raised again.
    edit->projectHistory.limit = std::clamp(values.historyFileMax, 0, 100);
    edit->projectHistory.trim();
    edit->backupHistory.limit = std::clamp(values.autoBackupFileMax, 0, 100);
    edit->backupHistory.trim();
    // Comes last, when the new interval and the on/off value are already stored.
    edit->backupHistory.startTimer();
    return true;
}

}  // namespace Dialog
