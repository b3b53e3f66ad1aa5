#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The current scene's preview grid: cell width and height and the extra X and Y axes.
// OK changes the scene in one edit step and makes the values the defaults of new scenes.
class GridDialog final : public DialogTemplate {
public:
    explicit GridDialog(const std::wstring& title);

    // True on OK. The axis texts keep their leading numbers; what is stored is
    // the parsed lists' text, not what was typed.
    bool show();

private:
    std::wstring title_;
};

}  // namespace Dialog
