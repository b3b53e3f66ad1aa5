#pragma once

#include "dialog/MenuDefineDialog.h"

namespace Dialog {

// The time-control menu: the named movement parameter sets.
class MovementParamsMenuDialog final : public MenuDefineDialog {
public:
    using MenuDefineDialog::MenuDefineDialog;

protected:
    void createItems(ListView& list) override;
};

}  // namespace Dialog
