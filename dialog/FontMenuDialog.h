/*
 * Declares the menu dialog whose rows are the fonts known to the drawing service.
 */
#pragma once

#include "dialog/MenuDefineDialog.h"

namespace Dialog {

// The font menu.
class FontMenuDialog final : public MenuDefineDialog {
public:
    using MenuDefineDialog::MenuDefineDialog;

protected:
    void createItems(ListView& list) override;
};

}  // namespace Dialog
