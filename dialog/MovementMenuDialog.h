#pragma once

#include "dialog/MenuDefineDialog.h"

namespace Dialog {

// The track bar's movement menu.
class MovementMenuDialog final : public MenuDefineDialog {
public:
    using MenuDefineDialog::MenuDefineDialog;

protected:
    void createItems(ListView& list) override;
};

}  // namespace Dialog
