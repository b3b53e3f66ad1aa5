#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// Resume, automatic backups and the limits of the backup and recent-project lists.
class BackupDialog final : public DialogTemplate {
public:
    explicit BackupDialog(const std::wstring& title);

    // True on OK, which stores the values, trims both lists (deleting the
    // dropped backups' files) and restarts the backup timer; false without an edit service.
    bool show();

private:
    std::wstring title_;
};

}  // namespace Dialog
