#pragma once

#include "dialog/MenuDefineDialog.h"

namespace Dialog {

// The preset colour menu.
class PresetColorMenuDialog final : public MenuDefineDialog {
public:
    using MenuDefineDialog::MenuDefineDialog;

protected:
    void createItems(ListView& list) override;
};

}  // namespace Dialog
