#pragma once

#include <string>
#include <vector>

#include "dialog/DialogTemplate.h"

namespace Effect {
class EffectMenuDefine;
}

namespace Dialog {

class DialogItemNameComboBox;
class DialogItemNameFolderComboBox;

// Asks for the name and the label under which an object or an effect is saved
// as an alias. The name list offers the effects and aliases that already carry
// the chosen label, so that one can be picked to overwrite it.
class AliasDialog : public DialogTemplate {
public:
    // The subject: what is being saved ("オブジェクト", "全体" or an effect's name).
    explicit AliasDialog(const std::wstring& subject);

    // True when accepted, with both strings replaced by the entered texts;
    // false leaves them as they were.
    bool show(std::wstring& name, std::wstring& label);

    bool onMessage(QWidget* window, const Platform::Ui::DialogMessage& message) override;

    // The names of the definitions whose label equals the text, in the given order.
    static std::vector<std::wstring> namesUnderLabel(const std::vector<Effect::EffectMenuDefine*>& defines,
                                                     const std::wstring& label);

private:
    std::wstring title_;
    std::vector<Effect::EffectMenuDefine*> defines_;
    DialogItemNameComboBox* name_ = nullptr;
    DialogItemNameFolderComboBox* label_ = nullptr;
};

}  // namespace Dialog
