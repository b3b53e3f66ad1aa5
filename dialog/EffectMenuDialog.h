#pragma once

#include "dialog/MenuDefineDialog.h"

namespace Dialog {

// The object-add menu: the registered effects and the aliases, in menu order.
class EffectMenuDialog final : public MenuDefineDialog {
public:
    using MenuDefineDialog::MenuDefineDialog;

protected:
    void createItems(ListView& list) override;
};

}  // namespace Dialog
